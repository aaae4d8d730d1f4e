#pragma once

#include "CRecursiveSection.h"

#include <memory>

// The lock every signal and every receiver carries: one recursive section, so
// that the thread holding it may take it again (a slot that raises the signal
// it was called from, or connects to it).
class CLockPolicy {
public:
    CLockPolicy();
    virtual ~CLockPolicy();
    CLockPolicy(const CLockPolicy&) = delete;
    CLockPolicy& operator=(const CLockPolicy&) = delete;

    virtual void Lock();
    virtual void Unlock();

protected:
    // On the heap so that a signal destroyed by one of its own slots can hand
    // the section, still held by the running emission, to that emission.
    std::unique_ptr<CRecursiveSection> m_section;
};
