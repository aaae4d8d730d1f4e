#pragma once

#include "CLockPolicy.h"

#include <map>
#include <memory>

class CSignalBase;
struct CSignalCore;

// Base of every class with slots. It records the signals it has connections
// from; destroying it removes those connections, so no signal calls it again.
//
// Its lock guards only that record and is always the last lock taken (a
// signal calls in here holding its own); the destructor lets go of it before
// it locks each signal. A signal destroyed on another thread meanwhile is
// found gone through its core, which the record keeps alive.
//
// A receiver whose slots are reached from a signal raised on another thread
// must Disconnect from that signal first thing in its own destructor: this
// base runs only after the derived members are gone, and the other thread may
// be inside a slot until Disconnect returns.
class CSignalReceiver : public CLockPolicy {
public:
    CSignalReceiver() = default;
    ~CSignalReceiver() override;

    // Called by signals only, with the signal's lock held.
    void SignalConnect(CSignalBase* signal);
    void SignalDisconnect(CSignalBase* signal);

    // Removes every connection to this receiver; run by the destructor.
    void DisconnectAll();

private:
    // Each signal once, by address, with its core.
    std::map<CSignalBase*, std::shared_ptr<CSignalCore>> m_senders;
};
