/*
 * Draws colour bars, a walking block and a strip of cells that encodes the frame number, and reads
 * that number back from a picture. Frame works from its arguments alone, with no stored state, and
 * maps picture points through the view to pattern points. ReadFrameNumber relies on the same strip
 * layout, so a change to the cells' order, count or height must suit both.
 */
#include "TestPatternCamera.h"

#include <algorithm>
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

std::vector<uint8_t> TestPatternCamera::Frame(int width, int height, uint64_t frameNumber, const TestPatternView& view)
{
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        return {};
    std::vector<uint8_t> frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    const int block = height / kBlockDivisor > 0 ? height / kBlockDivisor : 1;
    const int travel = width > block ? width - block : 1;
    // At 320 x 240 the block is 40 wide and travel is 280, so frame 10 puts it at x = 40 and frame
    // 70 back at 0.
    const int blockX = static_cast<int>((frameNumber * kBlockStep) % static_cast<uint64_t>(travel));
    const int blockY = (height - block) / 2;
    uint8_t* out = frame.data();
    const int stripTop = height - CounterHeight(height);
    // The pattern's point a picture pixel shows, through the view.
    const double zoom = view.Zoom();
    // Left edge of the visible window: width 320, zoom 4 and centre 0.5 give 160 - 40 = 120, so
    // the picture shows pattern columns 120 to 199.
    const double left = view.CenterX() * width - width / (2 * zoom);
    const double top = view.CenterY() * height - height / (2 * zoom);
    for (int y = 0; y < height; ++y) {
        const int patternY = std::clamp(static_cast<int>(top + y / zoom), 0, height - 1);
        for (int x = 0; x < width; ++x) {
            if (y >= stripTop && width >= kCounterBits) {
                // At width 160 a cell is 10 pixels: x = 0 to 9 shows bit 15, x = 150 to 159 bit 0.
                const int bit = kCounterBits - 1 - x * kCounterBits / width;
                const uint8_t level = ((frameNumber >> bit) & 1) != 0 ? 255 : 0;
                *out++ = level;
                *out++ = level;
                *out++ = level;
                continue;
            }
            const int patternX = std::clamp(static_cast<int>(left + x / zoom), 0, width - 1);
            const bool inBlock = patternX >= blockX && patternX < blockX + block && patternY >= blockY && patternY < blockY + block;
            const Rgb& c = inBlock ? kBlock : kBars[static_cast<std::size_t>(patternX) * kBars.size() / static_cast<std::size_t>(width)];
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
        }
    }
    return frame;
}

int64_t TestPatternCamera::ReadFrameNumber(const uint32_t* pixels, int width, int height, int stride)
{
    if (pixels == nullptr || width < kCounterBits * 2 || height < 16 || stride < width * 4)
        return -1;
    const int strip = CounterHeight(height);
    // A row in the middle of the strip: at height 120 the strip is rows 105 to 119 and this is
    // 112.
    const int y = height - strip / 2 - 1;
    const auto* row = reinterpret_cast<const uint8_t*>(pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    int64_t value = 0;
    for (int bit = 0; bit < kCounterBits; ++bit) {
        // The middle of the cell: the edges blur under compression.
        const int x = (2 * bit + 1) * width / (2 * kCounterBits);
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
        // Green counts twice, so the weights add up to 4 and luma stays within 0 to 255.
        const int luma = (static_cast<int>((pixel >> 16) & 0xFF) + static_cast<int>((pixel >> 8) & 0xFF) * 2 + static_cast<int>(pixel & 0xFF)) / 4;
        value = (value << 1) | (luma >= 128 ? 1 : 0);
    }
    return value;
}
