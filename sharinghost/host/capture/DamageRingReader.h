#pragma once

#include "CChangeTracker.h"
#include "DamageRingLayout.h"

#include <cstddef>
#include <cstdint>

// Reads the records a ring gained since the last read and turns them into
// candidate areas and copies. Works on any byte view of the ring, so the same
// code reads the live mapping and a fuzzer's bytes.
class DamageRingReader {
public:
    // ring: at least the records part of the layout; false when it is shorter.
    bool Attach(const std::uint8_t* ring, std::size_t size);
    std::uint32_t LastRead() const { return m_nLastRead; }
    void SetLastRead(std::uint32_t index) { m_nLastRead = index; }
    // The counter when it lies in 1..1999; 0 otherwise (nothing to read).
    std::uint32_t Counter() const;

    // Records after the last read up to the counter (wrapping after 1999), clipped
    // to screen: changes join candidates; a screen copy is a change when both point
    // coordinates are non-zero, else a copy by (−x, −y) into tracker whose
    // destination also joins candidates. Many small areas are coarsened.
    void Read(const ScreenRect& screen, CRegion& candidates, CChangeTracker& tracker);

    static DamageRecord RecordAt(const std::uint8_t* ring, std::uint32_t index);
    static void HandleRecord(const DamageRecord& record, const ScreenRect& screen, CRegion& candidates,
                             CChangeTracker& tracker);
    // Over 150 rectangles: widened to the 32-pixel grid and united; kept when the
    // union has at most 50 rectangles, else its bounding box.
    static CRegion Coarsen(const CRegion& candidates, const ScreenRect& screen);

private:
    const std::uint8_t* m_pRing = nullptr;
    std::uint32_t m_nLastRead = DamageRingLayout::kFirstIndex;
};
