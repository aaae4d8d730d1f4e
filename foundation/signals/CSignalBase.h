#pragma once

#include "CSignalCore.h"

#include <memory>

class CSignalReceiver;

// What a receiver needs of any signal, whatever its argument list: to have
// its connections removed when it goes away.
//
// Lock order, the only one anywhere in the mechanism: a signal's lock, then
// a receiver's. A receiver's lock guards only its set of signals and is never
// held while a signal's lock is taken.
class CSignalBase {
public:
    CSignalBase() : m_core(std::make_shared<CSignalCore>(this)) {}
    virtual ~CSignalBase() = default;
    CSignalBase(const CSignalBase&) = delete;
    CSignalBase& operator=(const CSignalBase&) = delete;

    void Lock() { m_core->section.lock(); }
    void Unlock() { m_core->section.unlock(); }

    // Removes every connection of `receiver` without telling it (it is the one
    // asking, from its destructor). Called with the signal's lock held.
    virtual void SlotDisconnect(CSignalReceiver* receiver) = 0;
    // Appends a copy, bound to `newReceiver`, of every connection bound to
    // `oldReceiver`.
    virtual void SlotDuplicate(const CSignalReceiver* oldReceiver, CSignalReceiver* newReceiver) = 0;

    // For receivers, which keep it while they have connections here.
    const std::shared_ptr<CSignalCore>& Core() const { return m_core; }

protected:
    std::shared_ptr<CSignalCore> m_core;
};
