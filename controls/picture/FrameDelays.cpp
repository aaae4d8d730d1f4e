/*
 * Picks a delay for each frame and only then applies the minimum, so a repeated last delay is
 * checked too: {5, 0} over three frames gives {5, 10, 10}.
 */
#include "FrameDelays.h"

std::vector<int> FrameDelays::Normalise(std::span<const int> fileDelays, size_t frameCount)
{
    std::vector<int> delays;
    delays.reserve(frameCount);
    for (size_t i = 0; i < frameCount; ++i) {
        int delay = kDefaultDelay;
        if (i < fileDelays.size())
            delay = fileDelays[i];
        else if (!fileDelays.empty())
            delay = fileDelays.back();
        delays.push_back(delay < kShortestDelay ? kDefaultDelay : delay);
    }
    return delays;
}
