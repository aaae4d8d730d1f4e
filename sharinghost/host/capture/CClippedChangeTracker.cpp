/*
 * Cuts reported changes to a clip region before a target tracker sees them, splitting copies by
 * where their source lies.
 */
#include "CClippedChangeTracker.h"

void CClippedChangeTracker::AddChanged(const CRegion& region)
{
    m_target.AddChanged(region.Intersect(m_clip));
}

void CClippedChangeTracker::AddSecond(const CRegion& region)
{
    m_target.AddSecond(region.Intersect(m_clip));
}

void CClippedChangeTracker::AddCopied(const CRegion& destination, int dx, int dy)
{
    const CRegion d = destination.Intersect(m_clip);
    if (d.IsEmpty())
        return;
    // With clip 0..100, a copy to 0..50 with dx 20 reads -20..30, so 20..50 stays a copy and 0..20
    // becomes a change.
    CRegion source = d;
    source.Offset(-dx, -dy);
    // The part of the destination whose source lies inside the clip.
    CRegion valid = source.Intersect(m_clip);
    valid.Offset(dx, dy);
    if (!valid.IsEmpty())
        m_target.AddCopied(valid, dx, dy);
    const CRegion rest = d.Subtract(valid);
    if (!rest.IsEmpty())
        m_target.AddChanged(rest);
}
