#pragma once

#include <cstdint>

// A rectangle of an update: left, top, right, bottom (right and bottom exclusive).
struct UpdateRect {
    int left;
    int top;
    int right;
    int bottom;
};

// One capture update, built by the capture on its thread and read by the host's
// update path during the update-ready callback only (the pointers are the
// capture's; they stay valid until the callback returns).
struct UpdateInfo {
    const UpdateRect* copiedRects;
    int copiedCount;
    int copyDeltaX;
    int copyDeltaY;
    const UpdateRect* changedRects;
    int changedCount;
    // The send buffer: rows of screenWidth * bitsPerPixel / 8 bytes, no padding.
    const unsigned char* framebuffer;
    std::uint16_t screenWidth;
    std::uint16_t screenHeight;
    std::uint16_t bitsPerPixel;
    bool cursorShapeChanged;
    bool cursorMoved;
    int hotSpotX;
    int hotSpotY;
    std::uint16_t cursorWidth;
    std::uint16_t cursorHeight;
    // ceil(width / 8) bytes a row, 1 = cursor pixel, most significant bit first.
    const unsigned char* cursorMask;
    // width * height pixels in the framebuffer's format (4 bytes a pixel of room); may be null.
    const unsigned char* cursorColour;
    int cursorX;
    int cursorY;
};
