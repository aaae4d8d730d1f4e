#pragma once

#include "CLockPolicy.h"

class CSignalReceiver;

// What a receiver needs of any signal, whatever its argument list: to have
// its connections removed when it goes away.
class CSignalBase : public CLockPolicy {
public:
    // Removes every connection of `receiver` without telling it (it is the one
    // asking, from its destructor).
    virtual void SlotDisconnect(CSignalReceiver* receiver) = 0;
    // Appends a copy, bound to `newReceiver`, of every connection bound to
    // `oldReceiver`.
    virtual void SlotDuplicate(const CSignalReceiver* oldReceiver, CSignalReceiver* newReceiver) = 0;
};
