#pragma once
// Planar 4:2:0 to RGB32 (BGRA, alpha 0), RGB24 (BGR) or YUY2 through
// xvidcore's converter. It reads one contiguous YV12 buffer (Y, then V at
// w × h, then U at w × h × 5 / 4, lines of w and w / 2) and, below 16
// pixels, works on whole 16-pixel lines: narrow pictures go through padded
// buffers here so nothing is read or written past the picture.

#include <cstdint>
#include <vector>

class XvidConverter
{
public:
    enum class Output { Rgb32, Rgb24, Yuy2 };

    static int BytesPerPixel(Output output);

    // Makes the buffers a picture of this size needs (kept; grows only).
    bool Prepare(int width, int height);

    // `dst` holds h lines of `dstStride` bytes; `flip` writes the bottom line first.
    void Convert(const std::uint8_t* yv12, int width, int height, std::uint8_t* dst, int dstStride, Output output,
                 bool flip);

private:
    static constexpr int kMinWidth = 16;
    std::vector<std::uint8_t> m_paddedInput;
    std::vector<std::uint8_t> m_paddedOutput;
};
