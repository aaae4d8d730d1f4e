#include "TestPatternCamera.h"

#include <array>
#include <cstddef>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The classic 75 % bars: white, yellow, cyan, green, magenta, red, blue, black.
constexpr std::array<Rgb, 8> kBars = {{
    {191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
    {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0},
}};

constexpr Rgb kBlock{255, 255, 255};
// The block is this share of the frame's height, and walks this many pixels a frame.
constexpr int kBlockDivisor = 6;
constexpr int kBlockStep = 4;

} // namespace

std::vector<uint8_t> TestPatternCamera::Frame(int width, int height, uint64_t frameNumber)
{
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        return {};
    std::vector<uint8_t> frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    const int block = height / kBlockDivisor > 0 ? height / kBlockDivisor : 1;
    const int travel = width > block ? width - block : 1;
    const int blockX = static_cast<int>((frameNumber * kBlockStep) % static_cast<uint64_t>(travel));
    const int blockY = (height - block) / 2;
    uint8_t* out = frame.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inBlock = x >= blockX && x < blockX + block && y >= blockY && y < blockY + block;
            const Rgb& c = inBlock ? kBlock : kBars[static_cast<std::size_t>(x) * kBars.size() / static_cast<std::size_t>(width)];
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
        }
    }
    return frame;
}
