#include "CSignalReceiver.h"

#include "CSignalBase.h"

#include <mutex>

CSignalReceiver::~CSignalReceiver() { DisconnectAll(); }

// The receiver's own lock is taken directly, not through the virtual Lock: a
// signal destroyed on another thread calls in here while this receiver's
// destructor may be running, and the virtual table is what that changes.
void CSignalReceiver::SignalConnect(CSignalBase* signal) {
    std::lock_guard<CRecursiveSection> lock(*m_section);
    m_senders.try_emplace(signal, signal->Core());
}

void CSignalReceiver::SignalDisconnect(CSignalBase* signal) {
    std::shared_ptr<CSignalCore> core;  // released after the lock
    std::lock_guard<CRecursiveSection> lock(*m_section);
    auto found = m_senders.find(signal);
    if (found == m_senders.end()) return;
    core = std::move(found->second);
    m_senders.erase(found);
}

void CSignalReceiver::DisconnectAll() {
    // Taken out under our own lock, walked without it: each signal's lock is
    // taken with no other lock held, and a signal's SlotDisconnect or
    // destructor calling back in finds nothing left to erase.
    std::map<CSignalBase*, std::shared_ptr<CSignalCore>> senders;
    {
        std::lock_guard<CRecursiveSection> lock(*m_section);
        senders.swap(m_senders);
    }
    for (auto& [address, core] : senders) {
        std::lock_guard<CRecursiveSection> lock(core->section);
        if (core->signal) core->slotDisconnect(core->signal, this);
    }
}
