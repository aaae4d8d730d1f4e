// The sampled neighbour differences of the smoothness test: every way this
// build has counts exactly what a plain walk over the same pairs counts, so
// the encoder's choice of JPEG or gradient never depends on the way taken.
#include "SyntheticScreen.h"
#include "TightSmoothness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr PixelFormat kScreen32 {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}};
constexpr int kFrameWidth = 400;
constexpr int kFrameHeight = 300;

// The differences as the rule states them, pair by pair.
SmoothSample Expected(const std::uint8_t* pixels, std::size_t pitch, int w, int h, int first)
{
    SmoothSample sample;
    TightSmoothness::SampleRuns(w, h, [&](int row, int column) {
        for (int left = column; left < column + 7; ++left) {
            const std::uint8_t* a = pixels + row * pitch + static_cast<std::size_t>(left) * 4 + first;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(a[c] - a[c + 4]);
                if (d < 8)
                    ++sample.small[d];
                sample.squares += static_cast<std::uint64_t>(d) * d;
            }
            ++sample.pairs;
        }
    });
    return sample;
}

std::vector<std::uint8_t> Frame(const std::vector<std::uint32_t>& rgb)
{
    return SyntheticScreen::ToFormat(rgb, kScreen32);
}

std::vector<std::uint8_t> Flat()
{
    return Frame(std::vector<std::uint32_t>(kFrameWidth * kFrameHeight, 0x336699));
}

std::vector<std::uint8_t> Gradient()
{
    std::vector<std::uint32_t> rgb(kFrameWidth * kFrameHeight);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x)
            rgb[y * kFrameWidth + x] = static_cast<std::uint32_t>((x * 255 / kFrameWidth) << 16 | (y * 255 / kFrameHeight) << 8 | 0x40);
    }
    return Frame(rgb);
}

// Every 8-bit value in every lane, so no counter and no square can wrap unseen.
std::vector<std::uint8_t> Extremes()
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (i / 4 + i / 7) % 2 ? 0xFF : 0x00;
    return bytes;
}

TEST(TightSmoothness, EveryWayCountsWhatThePlainWalkCounts)
{
    struct Picture {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Picture pictures[] = {
        {"flat", Flat()},
        {"gradient", Gradient()},
        {"noise", Frame(SyntheticScreen::MakeNoise(kFrameWidth, kFrameHeight, 5))},
        {"text", Frame(SyntheticScreen::Make(SyntheticScreen::Kind::Text, kFrameWidth, kFrameHeight, 1))},
        {"photo", Frame(SyntheticScreen::Make(SyntheticScreen::Kind::Photo, kFrameWidth, kFrameHeight, 3))},
        {"smooth", Frame(SyntheticScreen::MakeSmooth(kScreen32, kFrameWidth, kFrameHeight, 9))},
        {"extremes", Extremes()},
    };
    struct Area {
        int x, y, w, h;
    };
    // Wide and tall, the smallest sampled, sizes that leave part runs at the
    // edges, and the whole frame (more runs than one batch of counters holds).
    const Area areas[] = {
        {0, 0, kFrameWidth, kFrameHeight}, {3, 5, 397, 34}, {17, 1, 34, 299}, {0, 0, 8, 8},
        {1, 2, 9, 8},                      {5, 5, 64, 64},  {100, 40, 123, 77},
    };
    const std::size_t pitch = kFrameWidth * 4;
    for (const Picture& picture : pictures) {
        for (const Area& area : areas) {
            for (int first : {0, 1}) {
                const std::uint8_t* at = picture.bytes.data() + area.y * pitch + area.x * 4;
                const SmoothSample expected = Expected(at, pitch, area.w, area.h, first);
                for (auto way : {TightSmoothness::Way::Plain, TightSmoothness::Way::Sse2, TightSmoothness::Way::Avx2}) {
                    if (!TightSmoothness::Has(way))
                        continue;
                    const std::string where = std::string(picture.name) + " " + std::to_string(area.w) + "x"
                        + std::to_string(area.h) + " first " + std::to_string(first) + " way "
                        + std::to_string(static_cast<int>(way));
                    const SmoothSample got = TightSmoothness::SamplePacked(at, pitch, area.w, area.h, first, way);
                    EXPECT_EQ(got.pairs, expected.pairs) << where;
                    EXPECT_EQ(got.squares, expected.squares) << where;
                    for (int d = 0; d < 8; ++d)
                        EXPECT_EQ(got.small[d], expected.small[d]) << where << " difference " << d;
                }
            }
        }
    }
}

// The vector ways read the sample row by row; it must be the same runs.
TEST(TightSmoothness, RowByRowWalkVisitsTheDiagonalSample)
{
    const std::pair<int, int> sizes[] = {{8, 8},   {9, 8},    {8, 9},   {15, 8},  {1920, 34}, {34, 1920},
                                         {64, 64}, {100, 99}, {99, 100}, {7, 40}, {40, 7},    {300, 17}};
    for (const auto& [w, h] : sizes) {
        std::set<std::pair<int, int>> diagonal;
        TightSmoothness::SampleRuns(w, h, [&](int row, int column) { diagonal.insert({row, column}); });
        std::set<std::pair<int, int>> byRow;
        int visits = 0;
        TightSmoothness::SampleRunsByRow(w, h, [&](int row, int column) {
            byRow.insert({row, column});
            ++visits;
        });
        EXPECT_EQ(byRow, diagonal) << w << "x" << h;
        EXPECT_EQ(visits, static_cast<int>(byRow.size())) << w << "x" << h << ": a run visited twice";
    }
}

} // namespace
