#pragma once
// Synthetic YUY2 pictures for the kernel tests: still areas, moving blocks,
// noise and interlaced fields, and a frame record over a picture history.

#include "FilterPluginContract.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A picture of `lines` lines of `pitch` bytes: a gradient with a bright block
// at `blockX`, noise of amplitude `noise` from `seed`.
inline Bytes MakePicture(int pitch, int lines, int blockX, int noise, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes picture(static_cast<size_t>(pitch) * lines);
    for (int line = 0; line < lines; ++line) {
        for (int x = 0; x < pitch; ++x) {
            int value = (x % 4 == 0 || x % 4 == 2) ? 60 + (x * 3 + line * 5) % 120 : 128 + ((x / 4 + line) % 7) - 3;
            if (x >= blockX && x < blockX + 24 && line >= 1 && line < lines - 1)
                value = 220;
            if (noise)
                value += static_cast<int>(random() % (2 * noise + 1)) - noise;
            picture[static_cast<size_t>(line) * pitch + x] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
        }
    }
    return picture;
}

// Three pictures of history with their entries, newest first.
struct History
{
    Bytes pictures[3];
    FilterPicture entries[3] = {};
    FilterFrameInfo frame = {};

    History(int pitch, int lines, int lineLength, int width)
    {
        frame.pitch = pitch;
        frame.lines = lines;
        frame.lineLength = lineLength;
        frame.width = width;
        frame.topLine = 0;
        frame.bottomLine = lines;
        for (int i = 0; i < 3; ++i) {
            pictures[i] = Bytes(static_cast<size_t>(pitch) * lines, 128);
            entries[i].data = pictures[i].data();
        }
        frame.newest = &entries[0];
        frame.previous = &entries[1];
        frame.beforePrevious = &entries[2];
    }

    void Set(int index, const Bytes& picture)
    {
        pictures[index] = picture;
        entries[index].data = pictures[index].data();
    }
};
