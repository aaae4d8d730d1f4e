#pragma once
// The per-picture constants of Nubril's kernels, worked out once in floating
// point from the kernel's floor and peak estimates p and q and the settings.

#include <cstdint>

struct NubrilParameters
{
    double spread = 0;    // s
    int stability = 0;    // St', the stability after the negative-E0 substitute
    std::uint16_t A1 = 0, A2 = 0;
    std::uint16_t E = 0, K = 0, G = 0, D = 0;
    std::uint16_t cap = 0x7FFF;
    std::int32_t qRounded = 0;
    // Smoothing kernels only.
    std::uint16_t E2 = 0, K2 = 0, G2 = 0, D2 = 0;
    double z = 0, z2 = 0;

    static NubrilParameters Compute(double p, double q, int stability, int noiseReduction, int motionMemory,
                                    int smoothingPercent, bool smoothing);
};

// round(x): the integer part of x + 0.5, held within ±2^53 (and 0 for NaN)
// so no estimate, however far off, leaves the integers.
inline long long RoundHalfUp(double x)
{
    constexpr double kLimit = 9007199254740992.0;
    if (!(x > -kLimit))
        return x != x ? 0 : -static_cast<long long>(kLimit);
    if (x > kLimit)
        return static_cast<long long>(kLimit);
    return static_cast<long long>(x + 0.5);
}
