#include "SorventKernel.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

namespace {

// Lane 0 is bytes 0 and 8 of each of the three lines of a block; the probe
// is byte 0 of line 0, the other five bytes make up the rest of S.
TEST(SorventTest, LaneWeightsAndSteps)
{
    struct Case
    {
        int difference;
        int others;
        int expectedStep;
    } const cases[] = {
        {0, 0, 0},
        {52, 0, 51},   // S = 52: W = 52 x 1248 = 64896
        {10, 42, 9},   // S = 52
        {53, 0, 52},   // S = 53: W = 0xFFFE
        {1, 62, 0},    // S = 63: W = 0xFFFE
        {1, 63, 0},    // S = 64: W = 0xFFFF, a difference of 1 gives t = 0
        {100, 0, 99},  // W = 0xFFFF
        {200, 600, 199}, // S saturates at 255
    };
    for (const Case& c : cases) {
        constexpr int L = 16, H = 3;
        const Bytes reference(L * H, 50);
        Bytes newest(L * H, 50);
        newest[0] = static_cast<std::uint8_t>(50 + c.difference);
        int left = c.others;
        for (int at : {8, L, L + 8, 2 * L, 2 * L + 8}) {
            const int add = std::min(left, 200);
            newest[at] = static_cast<std::uint8_t>(50 + add);
            left -= add;
        }
        Bytes scalar = newest;
        sorvent::Filter(newest.data(), reference.data(), L, H);
        sorvent::FilterScalar(scalar.data(), reference.data(), L, H);
        EXPECT_EQ(newest, scalar);
        EXPECT_EQ(newest[0], 50 + c.expectedStep) << c.difference << " + " << c.others;
        EXPECT_EQ(newest[1], 50); // lane 1 saw no change
    }
}

TEST(SorventTest, BandsLeaveTheLinesBelowTheLastWholeBand)
{
    struct Case
    {
        int lines;
        int filteredLines;
    } const cases[] = {{2, 0}, {3, 3}, {6, 6}, {7, 6}, {8, 6}, {9, 9}, {11, 9}};
    for (const Case& c : cases) {
        constexpr int L = 32;
        const Bytes reference(L * c.lines, 10);
        Bytes newest(L * c.lines, 250);
        sorvent::Filter(newest.data(), reference.data(), L, c.lines);
        for (int line = 0; line < c.lines; ++line)
            EXPECT_EQ(newest[line * L], line < c.filteredLines ? 249 : 250) << c.lines << " line " << line;
    }
}

TEST(SorventTest, TailBytesOfALineStayAsTheyAre)
{
    for (int L : {1440, 1448}) {
        const Bytes reference(L * 3, 10);
        Bytes newest(L * 3, 250);
        sorvent::Filter(newest.data(), reference.data(), L, 3);
        EXPECT_EQ(newest[L / 16 * 16 - 1], 249);
        if (L % 16)
            EXPECT_EQ(newest[L - 1], 250);
    }
}

// Golden pictures: the vector kernel against the scalar reference on still
// areas, moving blocks, noise and odd geometries.
TEST(SorventTest, VectorKernelMatchesTheScalarReferenceByteForByte)
{
    for (int width : {8, 10, 24, 64, 100, 360, 720}) {
        for (int lines : {6, 7, 8, 9, 16}) {
            for (int noise : {0, 3, 40}) {
                const int L = 2 * width;
                const Bytes reference = MakePicture(L, lines, 8, noise, 1);
                Bytes newest = MakePicture(L, lines, 40 % L, noise, 2);
                Bytes scalar = newest;
                sorvent::Filter(newest.data(), reference.data(), L, lines);
                sorvent::FilterScalar(scalar.data(), reference.data(), L, lines);
                ASSERT_EQ(newest, scalar) << width << "x" << lines << " noise " << noise;
            }
        }
    }
}

} // namespace
