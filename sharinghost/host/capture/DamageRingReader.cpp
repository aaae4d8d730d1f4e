/*
 * Turns the records a writer appends to the change ring into candidate areas and copies, without
 * writing to the ring itself. Attach comes first; Read then takes the counter once, decodes the
 * records after the last one read in ring order, has HandleRecord clip and sort them, and coarsens
 * the result. The read position lives in this object, so the ring does not show how far the reader
 * has got.
 */
#include "DamageRingReader.h"

#include <algorithm>
#include <cstring>

using namespace DamageRingLayout;

namespace {

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::int32_t ReadI32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(ReadU32(p));
}

constexpr int kGrid = 32;
constexpr int kCoarsenAbove = 150;
constexpr int kMaxGridRects = 50;

} // namespace

bool DamageRingReader::Attach(const std::uint8_t* ring, std::size_t size)
{
    // The view is borrowed and must stay valid while it is read. The position starts at 1, so
    // record 1 counts as read: a counter of 3 yields records 2 and 3.
    m_pRing = size >= kFramebufferOffset ? ring : nullptr;
    m_nLastRead = kFirstIndex;
    return m_pRing != nullptr;
}

std::uint32_t DamageRingReader::Counter() const
{
    if (!m_pRing)
        return 0;
    // The writer publishes the counter after its record; this load pairs with that
    // store (the ring is little-endian, as this host is).
    const std::uint32_t counter = __atomic_load_n(reinterpret_cast<const std::uint32_t*>(m_pRing), __ATOMIC_ACQUIRE);
    // This bound keeps Read inside the 2000 slots, as RecordAt does not check its index.
    return (counter >= kFirstIndex && counter <= kLastIndex) ? counter : 0;
}

DamageRecord DamageRingReader::RecordAt(const std::uint8_t* ring, std::uint32_t index)
{
    const std::uint8_t* p = ring + kRecordsOffset + std::size_t(index) * kRecordSize;
    DamageRecord r;
    r.type = ReadU32(p);
    r.left = ReadI32(p + 4);
    r.top = ReadI32(p + 8);
    r.right = ReadI32(p + 12);
    r.bottom = ReadI32(p + 16);
    r.x = ReadI32(p + 20);
    r.y = ReadI32(p + 24);
    return r;
}

void DamageRingReader::HandleRecord(const DamageRecord& record, const ScreenRect& screen, CRegion& candidates,
                                    CChangeTracker& tracker)
{
    const ScreenRect rect = ScreenRect { record.left, record.top, record.right, record.bottom }.Intersect(screen);
    if (rect.IsEmpty())
        return;
    if (record.type == kScreenCopy && !(record.x != 0 && record.y != 0)) {
        // Coordinates from the ring are outside input: keep the arithmetic in range.
        const long long px = record.x, py = record.y;
        // Checked in 64 bits before the cast, so negating even the smallest 32-bit value cannot
        // overflow.
        if (px < -screen.Width() || px > screen.Width() || py < -screen.Height() || py > screen.Height())
            return;
        // On a screen starting at 0, columns 10..110 with x = 30 have their source at -20..80,
        // clipped to 0..80; the destination becomes 30..110 and the tracker gets -30.
        const ScreenRect source = rect.Offset(static_cast<int>(-px), static_cast<int>(-py)).Intersect(screen);
        if (source.IsEmpty())
            return;
        const CRegion destination(source.Offset(static_cast<int>(px), static_cast<int>(py)));
        candidates = candidates.Union(destination);
        tracker.AddCopied(destination, static_cast<int>(-px), static_cast<int>(-py));
        return;
    }
    if (record.type == kScreenCopy || IsChange(record.type))
        candidates = candidates.Union(CRegion(rect));
}

CRegion DamageRingReader::Coarsen(const CRegion& candidates, const ScreenRect& screen)
{
    if (candidates.RectCount() <= kCoarsenAbove)
        return candidates;
    CRegion grid;
    for (const ScreenRect& r : candidates.Rects()) {
        // Right and bottom edges go to the next grid line even from a multiple of 32: both 40..70
        // and 40..64 become 32..96, unless the screen ends earlier.
        const ScreenRect wide { r.left / kGrid * kGrid, r.top / kGrid * kGrid,
                                std::min((r.right / kGrid + 1) * kGrid, screen.right),
                                std::min((r.bottom / kGrid + 1) * kGrid, screen.bottom) };
        grid = grid.Union(CRegion(wide));
    }
    if (grid.RectCount() <= kMaxGridRects)
        return grid;
    return CRegion(grid.BoundingBox());
}

void DamageRingReader::Read(const ScreenRect& screen, CRegion& candidates, CChangeTracker& tracker)
{
    const std::uint32_t end = Counter();
    const std::uint32_t last = m_nLastRead;
    if (end == 0 || end == last)
        return;
    if (end > last) {
        for (std::uint32_t i = last + 1; i <= end; ++i)
            HandleRecord(RecordAt(m_pRing, i), screen, candidates, tracker);
    } else {
        // After a wrap the new records lie in two runs: last 1997 and counter 2 give 1998, 1999,
        // 1, 2.
        for (std::uint32_t i = last + 1; i <= kLastIndex; ++i)
            HandleRecord(RecordAt(m_pRing, i), screen, candidates, tracker);
        for (std::uint32_t i = kFirstIndex; i <= end; ++i)
            HandleRecord(RecordAt(m_pRing, i), screen, candidates, tracker);
    }
    m_nLastRead = end;
    candidates = Coarsen(candidates, screen);
}
