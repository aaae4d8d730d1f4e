// The palette's order decides the indices on the wire: most pixels first, and
// of equal counts the colour that reached its count first.
#include "TightPalette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Inserts = std::vector<std::pair<std::uint32_t, int>>;

// Order() has to run before the indices are read, since it settles which colour gets which index.
// The IndexOf check confirms that the lookup by colour agrees with the position in that order.
std::vector<std::uint32_t> OrderOf(TightPalette& palette)
{
    palette.Order();
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < palette.Count(); ++i) {
        colours.push_back(palette.Colour(i));
        EXPECT_EQ(palette.IndexOf(palette.Colour(i)), i);
    }
    return colours;
}

TEST(TightPalette, OrderTable)
{
    struct Case {
        const char* name;
        Inserts inserts;
        std::vector<std::uint32_t> expected;
    };
    // Third row traced: A and B both stand at 1, B reaches 2, then A reaches 2. B got there first,
    // so it leads although A was inserted earlier.
    const Case cases[] = {
        {"larger counts first", {{0xA, 1}, {0xB, 3}, {0xC, 2}}, {0xB, 0xC, 0xA}},
        {"equal counts keep the order they came in", {{0xA, 2}, {0xB, 2}, {0xC, 2}}, {0xA, 0xB, 0xC}},
        {"of equal counts, the one that got there first", {{0xA, 1}, {0xB, 1}, {0xB, 1}, {0xA, 1}}, {0xB, 0xA}},
        {"a later colour passes only smaller counts", {{0xA, 3}, {0xB, 1}, {0xC, 1}, {0xC, 2}}, {0xA, 0xC, 0xB}},
        {"a colour counted 0 goes last", {{0xA, 1}, {0xB, 0}, {0xC, 1}}, {0xA, 0xC, 0xB}},
        {"adding 0 to a colour leaves it among its equals", {{0xA, 0}, {0xB, 0}, {0xA, 0}}, {0xA, 0xB}},
    };
    for (const Case& c : cases) {
        TightPalette palette;
        palette.Reset(256);
        for (const auto& [colour, count] : c.inserts)
            EXPECT_TRUE(palette.Insert(colour, count)) << c.name;
        EXPECT_EQ(OrderOf(palette), c.expected) << c.name;
    }
}

TEST(TightPalette, FullPaletteRefusesNewColoursOnlyAndKeepsCounting)
{
    TightPalette palette;
    palette.Reset(3);
    EXPECT_TRUE(palette.Insert(0x0001, 1));
    EXPECT_TRUE(palette.Insert(0x0002, 1));
    EXPECT_TRUE(palette.Insert(0x0003, 1));
    // A refused colour must leave no trace: 0x0004 has the largest count offered, yet it is
    // missing from the order expected below.
    EXPECT_FALSE(palette.Insert(0x0004, 5));
    // Being full does not stop a known colour from counting. 0x0003 rises to 2 and passes the two
    // colours that stay at 1.
    EXPECT_TRUE(palette.Insert(0x0003, 1));
    EXPECT_EQ(OrderOf(palette), (std::vector<std::uint32_t> {0x0003, 0x0001, 0x0002}));
    // Index 0 means 0x0003 here only because OrderOf has already called Order().
    EXPECT_EQ(palette.PixelCount(0), 2);
}

// The order kept up at every insert, as a list that moves a colour ahead past
// every smaller count: the palette must end in the same order. Up to 250
// colours, so many share a hash chain.
std::vector<std::uint32_t> KeptUpOrder(const Inserts& inserts)
{
    std::vector<std::pair<std::uint32_t, int>> list;
    for (const auto& [colour, count] : inserts) {
        std::size_t at = 0;
        while (at < list.size() && list[at].first != colour)
            ++at;
        if (at == list.size())
            list.push_back({colour, 0});
        list[at].second += count;
        // The comparison is strict, so a colour stops behind an equal count. That gives first
        // place to the one that reached the count first.
        while (at > 0 && list[at - 1].second < list[at].second) {
            std::swap(list[at - 1], list[at]);
            --at;
        }
    }
    std::vector<std::uint32_t> colours;
    for (const auto& entry : list)
        colours.push_back(entry.first);
    return colours;
}

TEST(TightPalette, EndsInTheOrderKeptUpAtEveryInsert)
{
    std::uint32_t random = 12345;
    auto next = [&random](std::uint32_t below) {
        // The fixed seed repeats the same rounds in every run. The low 8 bits are dropped because
        // they repeat with short periods in a generator that wraps at 32 bits.
        random = random * 1664525 + 1013904223;
        return (random >> 8) % below;
    };
    for (int round = 0; round < 200; ++round) {
        // The first 100 rounds use 2 to 13 colours, later ones up to 251. That stays below the
        // limit of 256, so no insert is refused and the two orders can be compared.
        const std::uint32_t colours = 2 + next(round < 100 ? 12 : 250);
        Inserts inserts;
        const int length = 1 + static_cast<int>(next(600));
        for (int i = 0; i < length; ++i)
            inserts.push_back({next(colours) * 0x010101, static_cast<int>(next(4))});
        TightPalette palette;
        palette.Reset(256);
        for (const auto& [colour, count] : inserts)
            palette.Insert(colour, count);
        ASSERT_EQ(OrderOf(palette), KeptUpOrder(inserts)) << "round " << round;
    }
}

} // namespace
