#pragma once

#include "CCritSection.h"

// Holds a CCritSection for the whole of a scope, on every way out.
class CSectionLock {
public:
    explicit CSectionLock(CCritSection* section) : m_section(section) { m_section->Enter(); }
    ~CSectionLock() { m_section->Leave(); }
    CSectionLock(const CSectionLock&) = delete;
    CSectionLock& operator=(const CSectionLock&) = delete;

private:
    CCritSection* m_section;
};
