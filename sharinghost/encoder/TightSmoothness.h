#pragma once

#include <cstddef>
#include <cstdint>

// The neighbour differences the smoothness test decides on, for 32-bit pixels
// whose three colour components are bytes: over the diagonal sample of 8-pixel
// runs, how many component differences are 0 to 7 and the sum of all their squares.
struct SmoothSample {
    std::uint64_t pairs = 0; // neighbour pixel pairs, each giving three differences
    std::uint64_t small[8] = {};
    std::uint64_t squares = 0;
};

class TightSmoothness {
public:
    // Plain is the reference every faster way must match exactly.
    enum class Way { Plain, Sse2, Avx2 };

    // Walks the diagonal sample of 8-pixel runs of a w x h rectangle; each run
    // gives 7 neighbour pairs, handed over as run(row, column of its first pixel).
    template <typename Run>
    static void SampleRuns(int w, int h, Run run)
    {
        int x = 0;
        int y = 0;
        while (y < h && x < w) {
            for (int d = 0; d < h - y && d < w - x - 7; ++d)
                run(y + d, x + d);
            if (w > h) {
                x += h;
                y = 0;
            } else {
                x = 0;
                y += w;
            }
        }
    }

    // The same runs row by row, left to right: the order memory is read in
    // best, for sums that do not depend on the order.
    template <typename Run>
    static void SampleRunsByRow(int w, int h, Run run)
    {
        for (int row = 0; row < h; ++row) {
            if (w > h) {
                for (int column = row; column + 7 < w; column += h)
                    run(row, column);
            } else if (row % w + 7 < w) {
                run(row, row % w);
            }
        }
    }

    // The components are the bytes first, first + 1 and first + 2 of each pixel.
    static SmoothSample SamplePacked(const std::uint8_t* pixels, std::size_t pitch, int w, int h, int first,
                                     Way way);
    // The fastest way this build has.
    static Way Fastest();
    static bool Has(Way way);
};
