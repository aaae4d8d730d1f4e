#pragma once

#include "CLockPolicy.h"

// Holds a CLockPolicy for the whole of a scope, on every way out.
class CScopedLock {
public:
    explicit CScopedLock(CLockPolicy* lock) : m_lock(lock) { m_lock->Lock(); }
    ~CScopedLock() { m_lock->Unlock(); }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    CLockPolicy* m_lock;
};
