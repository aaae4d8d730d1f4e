#pragma once
// The microphone level the program shows: 0-76 over -60 to 0 dBFS (RMS of
// the samples), so the meter's "level x 1.3" fills 0-100 (98 at full scale).

#include <cstddef>
#include <cstdint>

namespace AudioLevel {
constexpr int kMax = 76;
constexpr double kFloorDb = -60;
int Of(const int16_t* samples, size_t count);
} // namespace AudioLevel
