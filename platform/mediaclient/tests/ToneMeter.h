#pragma once
// How much of a signal is one frequency: the Goertzel power at the
// frequency against the whole signal's power, 0-1 (a clean sine gives
// about 1, silence and noise about 0).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

inline double ToneShare(const std::vector<int16_t>& samples, double hz, double rate)
{
    if (samples.empty()) return 0;
    const double omega = 2 * std::numbers::pi * hz / rate;
    const double coefficient = 2 * std::cos(omega);
    double s1 = 0, s2 = 0, total = 0;
    for (int16_t sample : samples) {
        const double s0 = sample + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        total += double(sample) * sample;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    if (total <= 0) return 0;
    // A sine's Goertzel power is N²A²/4 while its energy is N·A²/2.
    return power * 2 / (double(samples.size()) * total);
}

inline double Rms(const std::vector<int16_t>& samples)
{
    if (samples.empty()) return 0;
    double total = 0;
    for (int16_t sample : samples) total += double(sample) * sample;
    return std::sqrt(total / double(samples.size()));
}
