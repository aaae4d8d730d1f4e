#pragma once
// How the screen stores a pixel, for consumers that take every layout X offers
// the recorder: depth, bits per pixel, colour masks and, for an 8-bit screen,
// the colour of each index. (The sharing path's CaptureFormat refuses palettes.)

#include <array>
#include <cstdint>

class XScreenConnection;

struct ScreenPixelFormat {
    int depth = 0;
    int bitsPerPixel = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    bool paletted = false;
    std::array<uint32_t, 256> palette {}; // 0x00RRGGBB per index, when paletted
};

// The default screen's format; an 8-bit screen's colour map is read at this moment.
ScreenPixelFormat ReadScreenPixelFormat(const XScreenConnection& connection);
