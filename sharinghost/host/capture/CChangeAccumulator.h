#pragma once

#include "CChangeTracker.h"
#include "UpdateLists.h"

// Collects one cycle's changes. Copies are merged, never queued: a copy of copied
// pixels extends the earlier copy (deltas add up), an unrelated copy replaces the
// earlier one only when its bounding box is at least as large, so an update
// carries at most one copy delta. With copies disabled every copy is a change.
class CChangeAccumulator : public CChangeTracker {
public:
    void AddChanged(const CRegion& region) override;
    void AddSecond(const CRegion& region) override;
    void AddCopied(const CRegion& destination, int dx, int dy) override;

    void SetCopyEnabled(int enabled) { m_bCopyEnabled = enabled; }
    // Changed top to bottom and left to right; copied minus changed in an order that
    // is safe for an in-place copy; the accumulator itself is left as it is.
    void GetUpdateInfo(UpdateLists& out) const;

    const CRegion& Changed() const { return m_changed; }
    const CRegion& Second() const { return m_second; }
    const CRegion& Copied() const { return m_copied; }
    int CopyDx() const { return m_nCopyDx; }
    int CopyDy() const { return m_nCopyDy; }
    bool IsEmpty() const { return m_changed.IsEmpty() && m_second.IsEmpty() && m_copied.IsEmpty(); }
    void Clear();

private:
    CRegion m_changed;
    CRegion m_second;
    CRegion m_copied;
    int m_nCopyDx = 0;
    int m_nCopyDy = 0;
    int m_bCopyEnabled = 0;
};
