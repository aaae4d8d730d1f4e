#pragma once
// The built-in camera: colour bars with a block that walks one step per
// frame, so a viewer sees motion and a test can predict every byte.

#include <cstdint>
#include <vector>

class TestPatternCamera
{
public:
    static constexpr const char* kName = "Test Pattern";

    // An RGB24 frame (3 bytes a pixel, rows without padding). The same size
    // and frame number always give the same bytes. Sizes below 1 give an
    // empty frame.
    static std::vector<uint8_t> Frame(int width, int height, uint64_t frameNumber);
};
