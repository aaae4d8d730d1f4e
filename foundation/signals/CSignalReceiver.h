#pragma once

#include "CLockPolicy.h"

#include <set>

class CSignalBase;

// Base of every class with slots. It records the signals it has connections
// from; destroying it removes those connections, so no signal calls it again.
//
// A receiver whose slots are reached from a signal raised on another thread
// must Disconnect from that signal first thing in its own destructor: this
// base runs only after the derived members are gone, and the other thread may
// be inside a slot until Disconnect returns.
class CSignalReceiver : public CLockPolicy {
public:
    CSignalReceiver() = default;
    ~CSignalReceiver() override;

    // Called by signals only.
    void SignalConnect(CSignalBase* signal);
    void SignalDisconnect(CSignalBase* signal);

    // Removes every connection to this receiver; run by the destructor.
    void DisconnectAll();

private:
    std::set<CSignalBase*> m_senders;  // each signal once, by address
};
