#pragma once
// The row pass of Nubril's kernels over one picture: motion measure and
// sharing in the motion memory, the histogram, the temporal weight and blend,
// and (smoothing kernels) the spatial step. The scalar form is the reference
// written straight from the rules; the SSE2 form must match it byte for byte.

#include "NubrilParameters.h"

#include <cstdint>

struct NubrilRowsInput
{
    std::uint8_t* newest;          // changed in place
    const std::uint8_t* reference; // the picture it moves from
    std::uint8_t* motion;          // pitch × lines bytes (+16), cells of four 16-bit words
    std::uint32_t* histogram;      // 1024 counters
    int pitch;
    int lineLength;
    int firstLine;
    int lines;
};

enum class NubrilKernel { Plain = 0, PlainPrefetch = 1, Smoothing = 2, SmoothingPrefetch = 3 };

inline bool IsSmoothing(NubrilKernel kernel)
{
    return kernel == NubrilKernel::Smoothing || kernel == NubrilKernel::SmoothingPrefetch;
}

void NubrilRowsScalar(const NubrilRowsInput& in, const NubrilParameters& k, bool smoothing);
void NubrilRows(const NubrilRowsInput& in, const NubrilParameters& k, NubrilKernel kernel);

// The temporal weight from the two 16-bit factors: their signed product,
// kept when it fits 16 bits unsigned, 0xFFFE or 0xFFFF just above, the low
// 16 bits when negative.
inline std::uint16_t WeightFromProduct(std::int32_t v)
{
    if (v < 0)
        return static_cast<std::uint16_t>(v & 0xFFFF);
    if (v < 65536)
        return static_cast<std::uint16_t>(v);
    return v < 78643 ? 0xFFFE : 0xFFFF;
}
