/*
 * Turns a block of 16-bit samples into a meter level by way of RMS and decibels.
 */
#include "AudioLevel.h"

#include <algorithm>
#include <cmath>

int AudioLevel::Of(const int16_t* samples, size_t count)
{
    if (samples == nullptr || count == 0) return 0;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += double(samples[i]) * double(samples[i]);
    const double rms = std::sqrt(sum / double(count)) / 32768.0;
    if (rms <= 0) return 0;
    const double db = 20 * std::log10(rms);
    // At -30 dB this gives (-30 + 60) * 76 / 60 = 38.
    return std::clamp(int(std::lround((db - kFloorDb) * kMax / -kFloorDb)), 0, kMax);
}
