#include "CChangeAccumulator.h"

void CChangeAccumulator::AddChanged(const CRegion& region)
{
    m_changed = m_changed.Union(region);
}

void CChangeAccumulator::AddSecond(const CRegion& region)
{
    m_second = m_second.Union(region);
}

void CChangeAccumulator::AddCopied(const CRegion& destination, int dx, int dy)
{
    if (!m_bCopyEnabled) {
        AddChanged(destination);
        return;
    }
    if (destination.IsEmpty())
        return;
    CRegion source = destination;
    source.Offset(-dx, -dy);
    const CRegion overlap = source.Intersect(m_copied);
    if (overlap.IsEmpty()) {
        const std::int64_t oldArea = m_copied.BoundingBox().Area();
        const std::int64_t newArea = destination.BoundingBox().Area();
        if (oldArea > newArea && !m_copied.IsEmpty()) {
            m_changed = m_changed.Union(destination);
            return;
        }
        // Pixels that changed in the source arrive changed at the destination.
        CRegion invalid = source.Intersect(m_changed);
        invalid.Offset(dx, dy);
        m_changed = m_changed.Union(invalid).Union(m_copied);
        m_copied = destination.Subtract(invalid);
        m_nCopyDx = dx;
        m_nCopyDy = dy;
        return;
    }
    CRegion kept = overlap.Subtract(m_changed);
    kept.Offset(dx, dy);
    m_changed = m_changed.Union(m_copied).Union(destination).Subtract(kept);
    m_copied = kept;
    m_nCopyDx += dx;
    m_nCopyDy += dy;
}

void CChangeAccumulator::GetUpdateInfo(UpdateLists& out) const
{
    m_changed.GetRects(out.changed, true, true);
    // A copy moving right is done right to left, one moving down bottom up, so no
    // source pixel is overwritten before it is read.
    m_copied.Subtract(m_changed).GetRects(out.copied, m_nCopyDx <= 0, m_nCopyDy <= 0);
    m_second.GetRects(out.second, true, true);
    out.copyDx = m_nCopyDx;
    out.copyDy = m_nCopyDy;
}

void CChangeAccumulator::Clear()
{
    m_changed.Clear();
    m_second.Clear();
    m_copied.Clear();
}
