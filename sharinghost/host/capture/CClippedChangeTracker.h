#pragma once

#include "CChangeTracker.h"

// Passes everything on to a target tracker, clipped to a region; a copy whose
// source lies partly outside the clip is a copy only where the source is inside.
class CClippedChangeTracker : public CChangeTracker {
public:
    CClippedChangeTracker(CChangeTracker& target, const CRegion& clip)
        : m_target(target)
        , m_clip(clip)
    {
    }

    void AddChanged(const CRegion& region) override;
    void AddSecond(const CRegion& region) override;
    void AddCopied(const CRegion& destination, int dx, int dy) override;
    void SetClip(const CRegion& clip) { m_clip = clip; }
    const CRegion& Clip() const { return m_clip; }

private:
    CChangeTracker& m_target;
    CRegion m_clip;
};
