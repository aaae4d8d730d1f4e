#pragma once
// The built-in camera: colour bars with a block that walks one step per
// frame, so a viewer sees motion and a test can predict every byte.

#include "TestPatternView.h"

#include <cstdint>
#include <vector>

class TestPatternCamera
{
public:
    static constexpr const char* kName = "Test Pattern";

    // An RGB24 frame (3 bytes a pixel, rows without padding). The same size
    // and frame number always give the same bytes. Sizes below 1 give an
    // empty frame.
    // `view` zooms and pans the bars and the block; the counter strip stays put.
    static std::vector<uint8_t> Frame(int width, int height, uint64_t frameNumber, const TestPatternView& view = {});

    // The bottom strip carries the frame number's low kCounterBits bits as
    // black (0) and white (1) cells, most significant first, big enough to
    // survive compression at 160 x 120 and 56 kbit/s. Reads it back from
    // 32-bit pixels (0xAARRGGBB), -1 when the picture is too small.
    static constexpr int kCounterBits = 16;
    static int64_t ReadFrameNumber(const uint32_t* pixels, int width, int height, int stride);
    // The strip's height for a picture height.
    static int CounterHeight(int height) { return height / 8 > 4 ? height / 8 : 4; }
};
