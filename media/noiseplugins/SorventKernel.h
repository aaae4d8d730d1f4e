#pragma once
// Sorvent's temporal kernel: moves the newest picture part of the way from
// the reference toward itself, by how much each 16-byte block of a three-line
// band changed. Lines are `lineLength` bytes apart; `lines` lines.

#include <cstdint>

namespace sorvent {

constexpr int kWeightFactor = 1248;
constexpr int kFullStep = 63;  // above: the newest byte is kept whole (0xFFFF)
constexpr int kScaledStep = 52; // up to here: the weight is S × 1248

// The bands the kernel filters: three whole lines each. With a remainder of 2
// lines the last two stay as they are, as with a remainder of 1 the last one.
inline int BandCount(int lines)
{
    return lines >= 3 ? lines / 3 : 0;
}

void Filter(std::uint8_t* newest, const std::uint8_t* reference, int lineLength, int lines);
void FilterScalar(std::uint8_t* newest, const std::uint8_t* reference, int lineLength, int lines);

} // namespace sorvent
