#pragma once
// The delay of each frame of an animated picture, in hundredths of a second,
// as the picture's frames are shown.

#include <span>
#include <vector>

namespace FrameDelays {

// A delay under 2 hundredths counts as 10, as browsers show such pictures:
// a file that asks for 0 would otherwise spin its thread without rest. A
// frame beyond the file's list takes the list's last delay, or 10 when the
// list is empty.
std::vector<int> Normalise(std::span<const int> fileDelays, size_t frameCount);

constexpr int kDefaultDelay = 10;
constexpr int kShortestDelay = 2;

} // namespace FrameDelays
