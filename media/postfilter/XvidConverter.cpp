/*
 * Converts YV12 pictures through xvidcore's global convert call, straight into the caller's lines
 * or, for narrow pictures, by way of two padded member buffers. Prepare must have succeeded for
 * the picture's size before Convert runs, because Convert neither initialises the library nor
 * allocates. Successive calls share the buffers, so one object can do one conversion at a time.
 */
#include "XvidConverter.h"

#include <xvid.h>

#include <cstring>
#include <mutex>

namespace {

void InitXvid()
{
    // The library's set-up is process-wide, so it runs once however many converters or threads
    // come through Prepare.
    static std::once_flag once;
    std::call_once(once, [] {
        xvid_gbl_init_t init{};
        init.version = XVID_VERSION;
        xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    });
}

int Colorspace(XvidConverter::Output output)
{
    switch (output) {
    case XvidConverter::Output::Rgb32:
        return XVID_CSP_BGRA;
    case XvidConverter::Output::Rgb24:
        return XVID_CSP_BGR;
    case XvidConverter::Output::Yuy2:
        return XVID_CSP_YUY2;
    }
    return XVID_CSP_NULL;
}

void XvidConvert(const std::uint8_t* yv12, int width, int height, std::uint8_t* dst, int dstStride, int csp)
{
    xvid_gbl_convert_t convert{};
    convert.version = XVID_VERSION;
    convert.input.csp = XVID_CSP_YV12;
    convert.input.plane[0] = const_cast<std::uint8_t*>(yv12);
    convert.input.stride[0] = width;
    convert.output.csp = csp;
    convert.output.plane[0] = dst;
    convert.output.stride[0] = dstStride;
    convert.width = width;
    convert.height = height;
    xvid_global(nullptr, XVID_GBL_CONVERT, &convert, nullptr);
}

} // namespace

int XvidConverter::BytesPerPixel(Output output)
{
    return output == Output::Rgb32 ? 4 : output == Output::Rgb24 ? 3 : 2;
}

bool XvidConverter::Prepare(int width, int height)
{
    InitXvid();
    if (width >= kMinWidth)
        return true;
    // An 8 × 6 picture needs 16 × 6 × 3 / 2 = 144 input bytes and 16 × 6 × 4 = 384 output bytes.
    // Four bytes per pixel is the widest output, so the buffers fit whichever format Convert is
    // given later.
    const size_t input = static_cast<size_t>(kMinWidth) * height * 3 / 2;
    const size_t output = static_cast<size_t>(kMinWidth) * height * 4;
    try {
        if (m_paddedInput.size() < input)
            m_paddedInput.resize(input);
        if (m_paddedOutput.size() < output)
            m_paddedOutput.resize(output);
    } catch (...) {
        return false;
    }
    return true;
}

void XvidConverter::Convert(const std::uint8_t* yv12, int width, int height, std::uint8_t* dst, int dstStride,
                            Output output, bool flip)
{
    const int csp = Colorspace(output) | (flip ? static_cast<int>(XVID_CSP_VFLIP) : 0);
    if (width >= kMinWidth) {
        XvidConvert(yv12, width, height, dst, dstStride, csp);
        return;
    }
    // Copy into 16-pixel lines, convert, and keep the first `width` pixels of each line.
    const int bpp = BytesPerPixel(output);
    std::uint8_t* padded = m_paddedInput.data();
    // The columns right of the picture keep 128, so the converter reads defined values there and
    // not the remains of an earlier frame.
    std::memset(padded, 128, static_cast<size_t>(kMinWidth) * height * 3 / 2);
    for (int line = 0; line < height; ++line)
        std::memcpy(padded + line * kMinWidth, yv12 + line * width, width);
    const std::uint8_t* chromaIn = yv12 + width * height;
    std::uint8_t* chromaOut = padded + kMinWidth * height;
    for (int line = 0; line < height; ++line) // V lines then U lines: h / 2 of each
        std::memcpy(chromaOut + line * (kMinWidth / 2), chromaIn + line * (width / 2), width / 2);
    // Any flip happens inside this call, so the copy back keeps the line order.
    XvidConvert(padded, kMinWidth, height, m_paddedOutput.data(), kMinWidth * bpp, csp);
    for (int line = 0; line < height; ++line)
        std::memcpy(dst + static_cast<std::ptrdiff_t>(line) * dstStride, m_paddedOutput.data() + line * kMinWidth * bpp,
                    static_cast<size_t>(width) * bpp);
}
