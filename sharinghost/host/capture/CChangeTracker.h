#pragma once

#include "CRegion.h"

// Where the screen changed during one capture cycle: changed areas, copied areas
// with their offset (delta = destination − source), and a second category that
// travels beside the changed area (no back-end fills it).
class CChangeTracker {
public:
    virtual ~CChangeTracker() = default;
    virtual void AddChanged(const CRegion& region) = 0;
    virtual void AddSecond(const CRegion& region) = 0;
    virtual void AddCopied(const CRegion& destination, int dx, int dy) = 0;
};
