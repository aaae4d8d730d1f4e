/*
 * Tests the adaptive filter at three levels: the parameters computed from the estimate and the
 * settings, the row pass fed with hand-made or computed parameters, and the whole filter over a
 * picture history. The row tests own the motion memory and histogram themselves, so they can
 * compare both between kernels. The filter tests set the public state directly and then call
 * Process. Where only the drawn marks matter, they move the first line below the picture so that
 * no row is filtered over them.
 */
#include "NubrilFilter.h"
#include "NubrilParameters.h"
#include "NubrilRows.h"
#include "ReadoutFont.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

TEST(NubrilParametersTest, MotionMemoryZeroSharesNothingAndLeavesTheCapOpen)
{
    // The arguments are p, q, stability, noise reduction, motion memory, smoothing percent and
    // whether the kernel smooths. Only the motion memory is zero here, so it alone has to bring
    // both sharing factors to 0 and open the cap.
    const NubrilParameters k = NubrilParameters::Compute(75, 100, 20, 35, 0, 100, false);
    EXPECT_EQ(k.A1, 0);
    EXPECT_EQ(k.A2, 0);
    EXPECT_EQ(k.cap, 0x7FFF);
}

TEST(NubrilParametersTest, DefaultMotionMemoryCapsAtEightSpreadsPlusFloorPlusZ)
{
    const double p = 75, q = 100;
    const NubrilParameters k = NubrilParameters::Compute(p, q, 20, 35, 83, 100, false);
    // Here 25 × sqrt(1.25) is about 27.95, so the lower bound of 5 does not act.
    const double s = std::max((q - p) * std::sqrt(0.0125 * q), 5.0);
    EXPECT_DOUBLE_EQ(k.spread, s);
    EXPECT_EQ(k.cap, static_cast<int>(8 * s + p + k.z + 25)); // 100 / 83 = 1
    // For a motion memory of 83, a = (sqrt(2.66) - 1) / 2, about 0.315. A1 holds a and A2 its
    // square as 16-bit fractions, cut off and not rounded.
    const double a = (std::sqrt(1 + 0.02 * 83) - 1) / 2;
    EXPECT_EQ(k.A1, static_cast<int>(a * 65536));
    EXPECT_EQ(k.A2, static_cast<int>(a * a * 65536));
}

TEST(NubrilParametersTest, NegativeFloorSubstitutesTheStabilityAndNoNoiseReductionDividesByNothing)
{
    // q - 2s + 0.0008 St N s below 0: E0 < 0.
    const NubrilParameters k = NubrilParameters::Compute(10, 40, -100, 35, 83, 100, true);
    // The spread is 30 × sqrt(0.5), about 21.21, so the floor is 40 - 42.43 - 59.40, well below 0,
    // and E is held at 0.
    EXPECT_EQ(k.E, 0);
    const double s = k.spread;
    // This is the stability at which the floor formula is exactly zero: 1250 × 2.43 / 742.5 is
    // about 4.09, stored as 4.
    EXPECT_EQ(k.stability, static_cast<int>(RoundHalfUp(1250 * (2 * s - 40) / (35 * s))));
    // Noise reduction is the divisor in that substitution, so with 0 the results must come from
    // the bounds: G is 21845 and D is 5461.
    const NubrilParameters none = NubrilParameters::Compute(10, 40, -100, 0, 83, 100, true);
    EXPECT_EQ(none.E, 0);
    EXPECT_EQ(none.G, RoundHalfUp(65536 / 3.0)); // z and y at their bounds
    EXPECT_EQ(none.D, RoundHalfUp(65536 / 3.0) - 16384);
}

// A still area keeps the reference; a full weight takes the newest; a small
// weight still moves one step.
TEST(NubrilRowsTest, BlendRules)
{
    constexpr int pitch = 32, lines = 5;
    struct Case
    {
        const char* what;
        int newest, reference, E, G, D;
        int expected;
    } const cases[] = {
        {"still", 90, 90, 0, 1000, 0, 90},
        {"full weight", 200, 90, 0, 100, 0, 200},     // v = 880 x 100 >= 78643: W = 0xFFFF
        {"tiny weight", 91, 90, 1000, 0, 0, 91},      // W = 0, d = 1: one step
        {"tiny weight down", 80, 90, 1000, 0, 0, 89},
    };
    for (const Case& c : cases) {
        Bytes newest(pitch * lines, static_cast<std::uint8_t>(c.newest));
        const Bytes reference(pitch * lines, static_cast<std::uint8_t>(c.reference));
        // The motion memory needs 16 bytes more than the picture, as NubrilRowsInput states.
        Bytes motion(pitch * lines + 16, 0);
        std::uint32_t histogram[1024] = {};
        // The parameters are set by hand, so each row of the table isolates one blend rule. With K
        // at 0 and the cap at its maximum, neither is meant to shape the result.
        NubrilParameters k;
        k.E = static_cast<std::uint16_t>(c.E);
        k.G = static_cast<std::uint16_t>(c.G);
        k.D = static_cast<std::uint16_t>(c.D);
        k.K = 0;
        k.cap = 0x7FFF;
        const NubrilRowsInput in{newest.data(), reference.data(), motion.data(), histogram, pitch, pitch, 1, lines};
        NubrilRows(in, k, NubrilKernel::Plain);
        EXPECT_EQ(newest[pitch + 0], c.expected) << c.what;
        EXPECT_EQ(newest[pitch + pitch - 1], c.newest) << c.what << ": the last 8 bytes stay";
        EXPECT_EQ(newest[0], c.newest) << c.what << ": line 0 stays";
        EXPECT_EQ(newest[(lines - 1) * pitch], c.newest) << c.what << ": the last two lines stay";
    }
}

TEST(NubrilRowsTest, ByteOutsideTheLumaRangeCountsInTheLastBin)
{
    constexpr int pitch = 32, lines = 4;
    Bytes newest(pitch * lines, 100);
    newest[pitch + 2] = 32; // group 0 of line 1
    // The reference is copied after the odd byte is set, so the two pictures are equal. The count
    // in bin 1023 can then come only from the byte's value, not from motion.
    const Bytes reference = newest;
    Bytes motion(pitch * lines + 16, 0);
    std::uint32_t histogram[1024] = {};
    NubrilParameters k;
    const NubrilRowsInput in{newest.data(), reference.data(), motion.data(), histogram, pitch, pitch, 1, lines};
    NubrilRows(in, k, NubrilKernel::Plain);
    EXPECT_EQ(histogram[1023], 1u);
    EXPECT_EQ(histogram[0], 2u); // the other groups of lines 1 (3 groups) minus the one above
}

// Golden pictures: every kernel against the scalar reference, byte for byte,
// with the motion memory and histogram, over a run of pictures.
TEST(NubrilRowsTest, VectorKernelsMatchTheScalarReference)
{
    for (NubrilKernel kernel :
         {NubrilKernel::Plain, NubrilKernel::PlainPrefetch, NubrilKernel::Smoothing, NubrilKernel::SmoothingPrefetch}) {
        // Width 8 is 16 bytes a line, which leaves one group to filter. Width 12 gives two groups,
        // an even count but too short for wide steps.
        for (int width : {8, 12, 40, 100, 720}) {
            for (int lines : {6, 9, 16}) {
                const int pitch = 2 * width;
                // Declared outside the picture loop because the motion memory feeds the next
                // picture. Each form has its own copy, so a difference is not hidden by shared
                // state.
                Bytes motionVector(pitch * lines + 16, 0), motionScalar(pitch * lines + 16, 0);
                std::uint32_t histVector[1024] = {}, histScalar[1024] = {};
                for (int picture = 0; picture < 4; ++picture) {
                    const Bytes reference = MakePicture(pitch, lines, 4 * picture, 5, picture);
                    Bytes vector = MakePicture(pitch, lines, 4 * picture + 8, 5, picture + 100);
                    // Both forms change their picture in place, so they need separate copies of
                    // the same input.
                    Bytes scalar = vector;
                    // Noise reduction runs through 35, 75, 115 and 155 while p and q rise, so the
                    // comparison covers several sets of weights.
                    const NubrilParameters k =
                        NubrilParameters::Compute(60 + picture, 90 + 7 * picture, 20, 35 + 40 * picture, 83, 100,
                                                  IsSmoothing(kernel));
                    NubrilRows({vector.data(), reference.data(), motionVector.data(), histVector, pitch, pitch, 1, lines},
                               k, kernel);
                    NubrilRowsScalar({scalar.data(), reference.data(), motionScalar.data(), histScalar, pitch, pitch, 1,
                                      lines},
                                     k, IsSmoothing(kernel));
                    // ASSERT and not EXPECT: after a first mismatch the carried memories differ
                    // too, and later pictures would only repeat the error.
                    ASSERT_EQ(vector, scalar) << int(kernel) << " " << width << "x" << lines << " picture " << picture;
                    ASSERT_EQ(motionVector, motionScalar);
                    ASSERT_EQ(std::memcmp(histVector, histScalar, sizeof histVector), 0);
                }
            }
        }
    }
}

// A picture with a guard band around it: nothing outside may change.
struct GuardedPicture
{
    // 4096 bytes are more than six lines of the widest picture used, 640 bytes a line, so a mark
    // drawn a few lines off still lands in a guard.
    static constexpr int kGuard = 4096;
    Bytes bytes;
    int size;
    GuardedPicture(const Bytes& picture) : bytes(picture.size() + 2 * kGuard, 0xA5), size(int(picture.size()))
    {
        std::copy(picture.begin(), picture.end(), bytes.begin() + kGuard);
    }
    // Points into the vector's own storage, so the GuardedPicture has to outlive each frame that
    // refers to it.
    std::uint8_t* data() { return bytes.data() + kGuard; }
    bool GuardsIntact() const
    {
        // The second guard starts at kGuard + size. A stray write of 0xA5 itself would go
        // unnoticed.
        for (int i = 0; i < kGuard; ++i)
            if (bytes[i] != 0xA5 || bytes[kGuard + size + i] != 0xA5)
                return false;
        return true;
    }
};

TEST(NubrilFilterTest, SmallPicturesSkipMarksAndReadoutOutsideThem)
{
    for (int width : {8, 16, 40, 320}) {
        for (int lines : {3, 6, 17, 40, 300}) {
            NubrilFilter filter;
            filter.settings.pinkDots = 1;
            filter.settings.readout = 1;
            filter.settings.lockDot = 1;
            filter.lockFlag = 1;
            const int pitch = 2 * width;
            GuardedPicture newest(MakePicture(pitch, lines, 0, 30, 1));
            GuardedPicture previous(MakePicture(pitch, lines, 8, 30, 2));
            FilterPicture entries[2] = {{newest.data(), 0, 1}, {previous.data(), 0, 0}};
            // beforePrevious stays null, which is enough because the newest picture's flags are 0.
            FilterFrameInfo frame{};
            frame.newest = &entries[0];
            frame.previous = &entries[1];
            frame.pitch = pitch;
            frame.lineLength = pitch;
            frame.width = width;
            frame.lines = lines;
            frame.topLine = 0;
            frame.bottomLine = lines;
            // The same buffers go through three times, so the second and third runs filter an
            // already filtered picture.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(filter.Process(&frame), 1000);
            EXPECT_TRUE(newest.GuardsIntact()) << width << "x" << lines;
            EXPECT_TRUE(previous.GuardsIntact());
        }
    }
}

// p and q are kept for each kernel, indexed by the NubrilKernel value; index 1 is PlainPrefetch.
TEST(NubrilFilterTest, FirstPictureOfASeriesRestartsTheEstimate)
{
    NubrilFilter filter;
    constexpr int width = 64, lines = 16, pitch = 2 * width;
    History history(pitch, lines, pitch, width);
    // Every group outside the luma range: all counts in bin 1023, so no peak and g = 0.
    history.Set(0, Bytes(pitch * lines, 250));
    history.Set(1, Bytes(pitch * lines, 20));
    // Leftover values that the restart has to replace. Without it p[1] would not return to 75.
    filter.p[1] = 10;
    filter.q[1] = 20;
    filter.R = 0.5;
    history.entries[0].restart = 1;
    filter.Process(&history.frame, NubrilKernel::PlainPrefetch);
    // With g = 0, p and q are the restart values and R stays at its start.
    EXPECT_DOUBLE_EQ(filter.p[1], 75);
    EXPECT_DOUBLE_EQ(filter.q[1], 100);
    // The small tolerance allows for rounding in the floating-point update.
    EXPECT_LE(filter.R, 0.001 + 1e-12);
    EXPECT_DOUBLE_EQ(filter.p[0], 75); // the other kernels keep their own
}

// A division by zero or a runaway estimate would show as infinity or NaN, which is what the final
// checks look for.
TEST(NubrilFilterTest, PeakSearchStopsAtBin1007)
{
    // A histogram whose only peak shape sits above bin 1007 reads nothing past bin 1023.
    NubrilFilter filter;
    filter.settings.motionMemory = 99;
    constexpr int width = 512, lines = 40, pitch = 2 * width;
    History history(pitch, lines, pitch, width);
    // Large differences everywhere: every group lands in a high bin.
    history.Set(0, Bytes(pitch * lines, 230));
    history.Set(1, Bytes(pitch * lines, 40));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(filter.Process(&history.frame), 1000);
    EXPECT_TRUE(std::isfinite(filter.q[1]));
    EXPECT_TRUE(std::isfinite(filter.R));
}

TEST(NubrilFilterTest, ReadoutDrawsTheValueWithTheFont)
{
    NubrilFilter filter;
    filter.settings.readout = 1;
    filter.settings.motionMemory = 0; // 0.00325 × 100 × 100 = 32.500
    constexpr int width = 120, lines = 48, pitch = 2 * width;
    History history(pitch, lines, pitch, width);
    history.Set(0, Bytes(pitch * lines, 100));
    history.Set(1, Bytes(pitch * lines, 100));
    // With the first line at twice the picture height the row pass has nothing to do, so the drawn
    // text is not blended with the reference.
    history.frame.topLine = 2 * lines; // no rows: the text stays as drawn
    filter.Process(&history.frame, NubrilKernel::Plain);
    const Bytes& out = history.pictures[0];
    // "32.500" from pixel 10 of line 20, one 10 x 20 cell a character.
    const char text[] = "32.500";
    for (int cell = 0; cell < 6; ++cell) {
        // The font table starts at the space character, code 32, so '3' (51) is glyph 19.
        const std::uint16_t* glyph = kReadoutFont[text[cell] - 32];
        for (int row = 0; row < 20; ++row) {
            for (int column = 0; column < 10; ++column) {
                const int pixel = 10 + 10 * cell + column;
                const int luma = out[(20 + row) * pitch + 2 * pixel];
                // Bit 15 is the leftmost column, so the ten columns use bits 15 down to 6. A set
                // bit is drawn as luma 250 and a clear one as 75, so the cell background is
                // overwritten too.
                ASSERT_EQ(luma, glyph[row] & (1u << (15 - column)) ? 250 : 75) << cell << ":" << row << "," << column;
            }
        }
    }
    EXPECT_EQ(out[19 * pitch + 20], 100); // above the cells
    // Pixel 70 is the first one past the text: 10 + 6 × 10.
    EXPECT_EQ(out[20 * pitch + 2 * 70], 100); // right of them
}

TEST(NubrilFilterTest, LockDotMarksALockedEstimateOnlyWhenTheSettingIsOn)
{
    struct Case
    {
        const char* name;
        int lockDot;
        bool marked;
    };
    constexpr Case kCases[] = {
        {"default settings", 0, false},
        {"lock dot on", 1, true},
    };
    for (const Case& c : kCases) {
        NubrilFilter filter;
        filter.settings.lockDot = c.lockDot;
        // Set directly, so the test needs no run of pictures to reach the locked state.
        filter.lockFlag = 1; // the estimate has locked, its normal state
        constexpr int width = 64, lines = 24, pitch = 2 * width;
        History history(pitch, lines, pitch, width);
        history.Set(0, Bytes(pitch * lines, 100));
        history.Set(1, Bytes(pitch * lines, 100));
        history.frame.topLine = 2 * lines; // no rows: what the set-up drew stays
        filter.Process(&history.frame, NubrilKernel::Plain);
        const std::uint8_t* dot = history.pictures[0].data() + 16 * pitch + 64;
        const std::uint8_t mark[4] = {0xFF, 0x4F, 0x00, 0x00}; // 0x00004FFF, little-endian
        // With the setting off these bytes keep the value of the input picture.
        const std::uint8_t plain[4] = {100, 100, 100, 100};
        EXPECT_EQ(std::memcmp(dot, c.marked ? mark : plain, 4), 0) << c.name;
    }
}

} // namespace
