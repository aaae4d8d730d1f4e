#pragma once

#include "CSignalReceiver.h"

#include <memory>

// Defined in their own file so that the compiler cannot see through the calls
// and the comparison is between real calls.
class Listener {
public:
    virtual ~Listener() = default;
    virtual void OnValue(int value) = 0;
};

std::unique_ptr<Listener> MakeListener();

class SlotCounter : public CSignalReceiver {
public:
    void OnSlot(int value);
    long long m_sum = 0;
};
