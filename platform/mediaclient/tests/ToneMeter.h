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

// How much of a played sound is the tone, block by block: the share of 32 ms
// blocks that are that frequency cleanly (ToneShare over 0.9). Sound played
// after the network passes a jitter buffer, which plays silence when a packet
// is late and cuts back a burst that follows: on a loaded machine a stall of
// a tenth of a second shifts the phase of what follows, and one Goertzel
// over seconds, which sums the periods in phase, then reads a clean tone as
// barely there. Blocks read each piece alone; a wrong pitch, noise or
// silence still fail every block.
inline double ToneBlockShare(const std::vector<int16_t>& samples, double hz, double rate)
{
    const size_t block = size_t(rate * 0.032);
    if (block == 0 || samples.size() < block) return 0;
    size_t blocks = 0, clean = 0;
    for (size_t at = 0; at + block <= samples.size(); at += block, ++blocks) {
        const std::vector<int16_t> piece(samples.begin() + std::ptrdiff_t(at), samples.begin() + std::ptrdiff_t(at + block));
        if (ToneShare(piece, hz, rate) > 0.9) ++clean;
    }
    return double(clean) / double(blocks);
}

