#include "CSignalReceiver.h"

#include "CScopedLock.h"
#include "CSignalBase.h"

CSignalReceiver::~CSignalReceiver() { DisconnectAll(); }

void CSignalReceiver::SignalConnect(CSignalBase* signal) {
    CScopedLock lock(this);
    m_senders.insert(signal);
}

void CSignalReceiver::SignalDisconnect(CSignalBase* signal) {
    CScopedLock lock(this);
    m_senders.erase(signal);
}

void CSignalReceiver::DisconnectAll() {
    CScopedLock lock(this);
    // Taken out first: a signal's SlotDisconnect must not find the set in
    // the middle of being walked.
    std::set<CSignalBase*> senders;
    senders.swap(m_senders);
    for (CSignalBase* signal : senders) signal->SlotDisconnect(this);
}
