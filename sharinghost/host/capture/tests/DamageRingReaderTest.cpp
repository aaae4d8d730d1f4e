/*
 * Feeds hand-written records through a damage ring in memory and checks what the reader makes of
 * them. A test fills slots, sets the counter to the newest one and calls Read, which starts after
 * the last slot read and stops at the counter. The results go two ways: areas to be compared land
 * in a candidate region, and recognised copies go through the clipping tracker to the accumulator.
 * The closing tests cover the coarsening of crowded regions and the refusal of a mapping that is
 * too short.
 */
#include "CChangeAccumulator.h"
#include "CClippedChangeTracker.h"
#include "DamageRingReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace DamageRingLayout;
using Rects = std::vector<ScreenRect>;

// A ring in memory, written the way the driver side writes it.
class Ring {
public:
    // The buffer ends where the framebuffer would begin, the smallest size these tests see Attach
    // accept. Its counter starts at 0, which the reader takes as nothing to read.
    Ring()
        : m_bytes(kFramebufferOffset, 0)
    {
    }
    void Put(std::uint32_t index, const DamageRecord& r)
    {
        std::uint8_t* p = m_bytes.data() + kRecordsOffset + index * kRecordSize;
        const std::int32_t fields[7] = { static_cast<std::int32_t>(r.type), r.left, r.top, r.right, r.bottom, r.x, r.y };
        // Fields are stored low byte first, whatever the host's own order. The unsigned cast keeps
        // the shifts well defined for negative coordinates: -50 becomes 0xFFFFFFCE and its first
        // byte is 0xCE.
        for (int i = 0; i < 7; ++i)
            for (int b = 0; b < 4; ++b)
                p[i * 4 + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(fields[i]) >> (8 * b));
    }
    void SetCounter(std::uint32_t counter)
    {
        for (int b = 0; b < 4; ++b)
            m_bytes[b] = static_cast<std::uint8_t>(counter >> (8 * b));
    }
    const std::uint8_t* Data() const { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

class RingRead : public ::testing::Test {
protected:
    // The reader works on the ring's own memory, so records a test puts in later are seen by the
    // next Read.
    void SetUp() override { ASSERT_TRUE(m_reader.Attach(m_ring.Data(), m_ring.Size())); }
    void Read() { m_reader.Read(m_screen, m_candidates, m_tracker); }

    const ScreenRect m_screen { 0, 0, 1024, 768 };
    Ring m_ring;
    DamageRingReader m_reader;
    CRegion m_candidates;
    CChangeAccumulator m_acc; // copies disabled, as with this back-end
    // Built from m_acc and m_screen, which therefore have to be declared before it.
    CClippedChangeTracker m_tracker { m_acc, CRegion(m_screen) };
};

TEST_F(RingRead, WrappedCounterReadsToTheEndAndFromTheStart)
{
    // Records 1996..1999 and 1..5 each mark a distinct 1-pixel column; 1995 and 6 must not be read.
    for (std::uint32_t i = 1; i <= 1999; ++i)
        m_ring.Put(i, { kFill, int(i % 1000), 0, int(i % 1000) + 1, 1, 0, 0 });
    // Nine records are due: four up to the end of the ring and five from its start. Columns are
    // the index modulo 1000, so they appear as 996..999 and 1..5; reading one too many would add
    // 995 or 6.
    m_reader.SetLastRead(1995);
    m_ring.SetCounter(5);
    Read();
    EXPECT_EQ(m_reader.LastRead(), 5u);
    std::vector<int> columns;
    // Neighbouring columns merge into one rectangle, so the region is unrolled into single columns
    // before comparing.
    for (const ScreenRect& r : m_candidates.Rects())
        for (int x = r.left; x < r.right; ++x)
            columns.push_back(x);
    EXPECT_EQ(columns, (std::vector<int> { 1, 2, 3, 4, 5, 996, 997, 998, 999 }));
}

TEST_F(RingRead, CounterOutsideTheRingReadsNothing)
{
    m_ring.Put(1, { kFill, 0, 0, 10, 10, 0, 0 });
    // The values lie just below the valid range of 1 to 1999, just above it, and at the far
    // extreme. The read position must stay at 1, so that a later valid counter continues from
    // there.
    for (std::uint32_t counter : { 0u, 2000u, 0xFFFFFFFFu }) {
        m_ring.SetCounter(counter);
        Read();
        EXPECT_TRUE(m_candidates.IsEmpty());
        EXPECT_EQ(m_reader.LastRead(), 1u);
    }
}

TEST_F(RingRead, RecordTypes)
{
    struct Case {
        const char* name;
        DamageRecord record;
        Rects candidates;
        Rects changed;
    };
    const Case cases[] = {
        { "fillChanges", { 12, 10, 10, 20, 20, 0, 0 }, { { 10, 10, 20, 20 } }, {} },
        { "type18Changes", { 18, 10, 10, 20, 20, 0, 0 }, { { 10, 10, 20, 20 } }, {} },
        { "type16Ignored", { 16, 10, 10, 20, 20, 0, 0 }, {}, {} },
        { "type10Ignored", { 10, 10, 10, 20, 20, 0, 0 }, {}, {} },
        { "type19Ignored", { 19, 10, 10, 20, 20, 0, 0 }, {}, {} },
        // Point (0, 12): a copy by (0, −12), which with copies disabled is a change
        // at its destination.
        { "copyWithPointZeroTwelve", { 11, 100, 100, 200, 200, 0, 12 }, { { 100, 100, 200, 200 } },
          { { 100, 100, 200, 200 } } },
        { "copyWithBothCoordinatesIsAChange", { 11, 100, 100, 200, 200, 3, 12 }, { { 100, 100, 200, 200 } }, {} },
        { "copySourceClippedToTheScreen", { 11, 0, 0, 100, 100, 0, 40 }, { { 0, 40, 100, 100 } },
          { { 0, 40, 100, 100 } } },
        { "outsideTheScreen", { 12, 2000, 2000, 2100, 2100, 0, 0 }, {}, {} },
        { "negativeClipped", { 12, -50, -50, 10, 10, 0, 0 }, { { 0, 0, 10, 10 } }, {} },
        { "absurdPointIgnored", { 11, 0, 0, 10, 10, 0, 0x7FFFFFFF }, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_candidates.Clear();
        m_acc.Clear();
        m_reader.SetLastRead(1);
        // With the last read slot at 1 and the counter at 2, exactly this one record is read.
        m_ring.Put(2, c.record);
        m_ring.SetCounter(2);
        Read();
        EXPECT_EQ(m_candidates.Rects(), c.candidates);
        EXPECT_EQ(m_acc.Changed().Rects(), c.changed);
        // The accumulator has copies disabled, so even a recognised copy record may not show up
        // here.
        EXPECT_TRUE(m_acc.Copied().IsEmpty());
    }
}

TEST_F(RingRead, ManySmallRectanglesAreCoarsened)
{
    // 200 one-pixel rectangles, each in its own 32-pixel cell.
    for (std::uint32_t i = 0; i < 200; ++i) {
        // Steps of 48 and 64 exceed the cell size of 32, so no two pixels share a cell: number 0
        // is at (5, 7) and number 21 at (53, 71).
        const int x = int(i % 20) * 48 + 5, y = int(i / 20) * 64 + 7;
        // Slots 2 to 201 are filled because the reader starts with 1 as its last read slot.
        m_ring.Put(i + 2, { kFill, x, y, x + 1, y + 1, 0, 0 });
    }
    m_ring.SetCounter(201);
    Read();
    EXPECT_LE(m_candidates.RectCount(), 50);
    EXPECT_FALSE(m_candidates.IsEmpty());
    // Every reported pixel is still covered.
    for (std::uint32_t i = 0; i < 200; ++i) {
        const int x = int(i % 20) * 48 + 5, y = int(i / 20) * 64 + 7;
        EXPECT_FALSE(m_candidates.Intersect(CRegion(x, y, x + 1, y + 1)).IsEmpty());
    }
}

TEST(RingCoarsen, GridOrBoundingBox)
{
    const ScreenRect screen { 0, 0, 1024, 768 };
    // 160 pixels on one row of cells: they widen into few grid rectangles.
    CRegion row;
    // The pixels are 6 apart and the last is at 954, so every 32-pixel cell from 0 to 960 is hit
    // and the cells join into one rectangle.
    for (int i = 0; i < 160; ++i)
        row = row.Union(CRegion(i * 6, 3, i * 6 + 1, 4));
    EXPECT_EQ(DamageRingReader::Coarsen(row, screen).Rects(), (Rects { { 0, 0, 960, 32 } }));
    // Scattered pixels whose cells stay more than 50 apart: one bounding box.
    CRegion scattered;
    // At steps of 64 the cells do not touch, so widening leaves 160 rectangles, above the limit of
    // 50. The box ends at 15 * 64 + 32 = 992 and 9 * 64 + 32 = 608.
    for (int i = 0; i < 160; ++i)
        scattered = scattered.Union(CRegion((i % 16) * 64, (i / 16) * 64, (i % 16) * 64 + 1, (i / 16) * 64 + 1));
    EXPECT_EQ(DamageRingReader::Coarsen(scattered, screen).Rects(), (Rects { { 0, 0, 992, 608 } }));
    // 150 or fewer stay as they are.
    CRegion few;
    for (int i = 0; i < 150; ++i)
        few = few.Union(CRegion(i * 6, 3, i * 6 + 1, 4));
    EXPECT_EQ(DamageRingReader::Coarsen(few, screen), few);
}

TEST(RingAttach, ShortMappingIsRefused)
{
    std::vector<std::uint8_t> bytes(kFramebufferOffset - 1);
    DamageRingReader reader;
    EXPECT_FALSE(reader.Attach(bytes.data(), bytes.size()));
    // A refused mapping is not kept: the reader behaves as unattached and reports a counter of 0.
    EXPECT_EQ(reader.Counter(), 0u);
}

} // namespace
