// Golden pictures: small synthetic YUY2 series (still areas, a moving block,
// noise, a field picture) through both plug-ins, their results fixed as
// checksums made once from the scalar references and reviewed with the edge
// cases in SorventTest and NubrilTest. The vector kernels must give the same.
#include "NubrilFilter.h"
#include "SorventKernel.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// 64-bit FNV-1a: XOR first, then multiply. Passing the previous result as `hash` continues the
// chain, so one checksum covers a whole series and depends on the order of its pictures.
std::uint64_t Fnv1a(const Bytes& bytes, std::uint64_t hash = 14695981039346656037ull)
{
    for (std::uint8_t b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// One picture size with the expected checksum of the whole series for each of three filters.
struct Golden
{
    int width, lines;
    std::uint64_t sorvent, nubrilPlain, nubrilSmoothing;
};

// The sizes reach the edges of the block and band rules. Width 12 is 24 bytes a line, one 16-byte
// block and a tail of 8; 7 lines leave a remainder of 1 and 8 lines a remainder of 2.
constexpr Golden kGolden[] = {
    {8, 6, 0x75CFB9A29E813662ull, 0x4D3FBB7DFDC42385ull, 0x28022F15B7AEAA43ull},
    {12, 7, 0x2E52FD963D1A52BBull, 0x78D4B13C5B50641Cull, 0xAB51CD5360BA60FAull},
    {40, 8, 0x0CD26728B6AD2227ull, 0x48FECA7322F40C35ull, 0x5B41EE79783C09A8ull},
    {64, 9, 0x1F3D3912F18AA204ull, 0x7696FC54C65F7482ull, 0xDA4C1C8C0E949820ull},
    {100, 12, 0x63F1CFFFFF64BA65ull, 0x24CC9FF64F7D5DBBull, 0xBA5671409559E9E1ull},
    {360, 16, 0x12CC1FDF91853505ull, 0x88BD359891877A0Aull, 0x0F16C307E0996BA9ull},
    {720, 16, 0xA8070FE2DFCB3C49ull, 0xA439AF9ECD0297DDull, 0x543C0C013E620F5Eull},
};

// Four pictures: a still one, a block moving 8 bytes a picture with noise, and a field picture last.
std::uint64_t RunSeries(int width, int lines, const std::function<void(History&)>& filter)
{
    // YUY2 takes two bytes a pixel.
    const int pitch = 2 * width;
    History history(pitch, lines, pitch, width);
    std::uint64_t hash = 14695981039346656037ull;
    Bytes previous = MakePicture(pitch, lines, 0, 0, 1);
    Bytes beforePrevious = previous;
    for (int picture = 0; picture < 4; ++picture) {
        Bytes newest = picture == 0 ? previous : MakePicture(pitch, lines, 8 * picture, 4, 10 + picture);
        history.Set(0, newest);
        history.Set(1, previous);
        history.Set(2, beforePrevious);
        // A nonzero flag on the last picture makes the filters take the picture two back as their
        // reference.
        history.entries[0].flags = picture == 3 ? 1 : 0;
        history.entries[0].restart = picture == 0 ? 1 : 0;
        filter(history);
        hash = Fnv1a(history.pictures[0], hash);
        // The filtered result, not the input, becomes the next reference, so a wrong byte in one
        // picture can spread into the later ones. The older picture has to be saved before
        // `previous` is overwritten.
        beforePrevious = previous;
        previous = history.pictures[0];
    }
    return hash;
}

TEST(GoldenTest, PluginsGiveTheGoldenPictures)
{
    for (const Golden& g : kGolden) {
        const std::uint64_t sorvent = RunSeries(g.width, g.lines, [](History& h) {
            // The kernel knows nothing of fields, so the test picks the reference by the same rule
            // as the plug-in's FilterProc.
            FilterPicture* reference = (h.frame.newest->flags & 3) ? h.frame.beforePrevious : h.frame.previous;
            sorvent::FilterScalar(h.frame.newest->data, reference->data, h.frame.lineLength, h.frame.lines);
        });
        const std::uint64_t sorventVector = RunSeries(g.width, g.lines, [](History& h) {
            FilterPicture* reference = (h.frame.newest->flags & 3) ? h.frame.beforePrevious : h.frame.previous;
            sorvent::Filter(h.frame.newest->data, reference->data, h.frame.lineLength, h.frame.lines);
        });
        std::uint64_t nubril[2][2]; // [smoothing][vector]
        for (int smoothing = 0; smoothing < 2; ++smoothing) {
            for (int vector = 0; vector < 2; ++vector) {
                // A new filter for each series: its state carries over the four pictures but not
                // into the next size or kernel.
                NubrilFilter filter;
                filter.scalarRows = !vector;
                filter.settings.pinkDots = 1;
                filter.settings.readout = 1;
                filter.settings.lockDot = 1;
                nubril[smoothing][vector] = RunSeries(g.width, g.lines, [&](History& h) {
                    filter.Process(&h.frame, smoothing ? NubrilKernel::SmoothingPrefetch : NubrilKernel::PlainPrefetch);
                });
            }
            // The vector result is compared with the scalar one, and only the scalar one with the
            // table below, which tells a kernel mismatch from a change of the rules.
            EXPECT_EQ(nubril[smoothing][1], nubril[smoothing][0]) << g.width << "x" << g.lines << " " << smoothing;
        }
        EXPECT_EQ(sorventVector, sorvent) << g.width << "x" << g.lines;
        EXPECT_EQ(sorvent, g.sorvent) << g.width << "x" << g.lines;
        EXPECT_EQ(nubril[0][0], g.nubrilPlain) << g.width << "x" << g.lines;
        EXPECT_EQ(nubril[1][0], g.nubrilSmoothing) << g.width << "x" << g.lines;
        // Prints the row in the table's own syntax. HasFailure stays true once a check has failed,
        // so the rows of later sizes are printed too.
        if (HasFailure())
            std::printf("    {%d, %d, 0x%016llXull, 0x%016llXull, 0x%016llXull},\n", g.width, g.lines,
                        static_cast<unsigned long long>(sorvent), static_cast<unsigned long long>(nubril[0][0]),
                        static_cast<unsigned long long>(nubril[1][0]));
    }
}

} // namespace
