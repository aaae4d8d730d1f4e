#pragma once

#include <cstdint>
#include <vector>

// The last cursor shape a viewer received, as the wire carried it.
struct DecodedCursor {
    bool rich = false;
    int hotX = 0;
    int hotY = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rich cursors: width × height pixels in the wire format
    std::vector<std::uint8_t> bitmap;  // X cursors: 1 = foreground
    std::vector<std::uint8_t> mask;    // rows of (width + 7) / 8 bytes
    std::uint8_t foreground[3] = {0, 0, 0};
    std::uint8_t background[3] = {0, 0, 0};
};
