#pragma once

#include "CRecursiveSection.h"

class CSignalBase;
class CSignalReceiver;

// The part of a signal that a receiver may still need after the signal is
// gone: its lock, and whether the signal is alive. A receiver keeps a shared
// reference for every signal it has connections from, so that its
// destruction can lock the signal without holding its own lock, and finds the
// signal gone instead of touching freed memory.
struct CSignalCore {
    explicit CSignalCore(CSignalBase* owner) : signal(owner) {}

    CRecursiveSection section;
    CSignalBase* signal;  // null once the signal is destroyed; under section
    // The signal's SlotDisconnect without its virtual table, which the
    // signal's destructor rewrites while a receiver on another thread may be
    // about to call it. Set by the typed signal's constructor.
    void (*slotDisconnect)(CSignalBase* signal, CSignalReceiver* receiver) = nullptr;
};
