/*
 * Converts a premultiplied ARGB cursor image into colours in the screen's pixel format and a
 * one-bit mask of the pixels to draw. FromArgb first builds an intermediate bitmap in which a set
 * bit means transparent, then RepackMask inverts its meaning into the final mask. Both bitmaps put
 * the leftmost pixel in the highest bit and pad each row to whole bytes.
 */
#include "CursorPixels.h"

#include <algorithm>
#include <cstring>

void CursorPixels::RepackMask(const std::uint8_t* andBits, std::size_t andRowBytes, int width, int height,
                             std::uint8_t* colour, int bytesPerPixel, std::vector<std::uint8_t>& mask)
{
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
    mask.assign(rowBytes * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool transparent = (andBits[y * andRowBytes + x / 8] >> (7 - x % 8)) & 1;
            std::uint8_t* pixel = colour + (std::size_t(y) * width + x) * bytesPerPixel;
            bool inMask = !transparent;
            if (!inMask) {
                bool nonZero = false;
                for (int b = 0; b < bytesPerPixel; ++b)
                    nonZero = nonZero || pixel[b] != 0;
                // In an AND/XOR cursor, a transparent pixel with a colour inverts the screen. The
                // mask cannot express that, so the pixel is drawn with all colour bytes 0. Pixels
                // from FromArgb do not come here, as their transparent ones keep colour 0.
                if (nonZero) {
                    inMask = true;
                    std::memset(pixel, 0, bytesPerPixel);
                }
            }
            // Pixel 10 of a row sets bit 0x20 of the row's second byte.
            if (inMask)
                mask[y * rowBytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
}

bool CursorPixels::FromArgb(const CursorImage& image, const CaptureFormat& format, CursorPixels& out)
{
    const int bpp = format.BytesPerPixel();
    // Refused images return before anything is written to out.
    if (image.width <= 0 || image.height <= 0 || image.width > 256 || image.height > 256 || (bpp != 2 && bpp != 4)
        || image.argb.size() < std::size_t(image.width) * image.height)
        return false;
    out.width = image.width;
    out.height = image.height;
    out.hotX = image.hotX;
    out.hotY = image.hotY;
    const std::size_t count = std::size_t(image.width) * image.height;
    // Room for 4 bytes per pixel, though pixels are packed at bpp, so a 16-bit cursor uses the
    // first half.
    out.colour.assign(count * 4, 0);
    const std::size_t andRowBytes = (std::size_t(image.width) + 7) / 8;
    std::vector<std::uint8_t> andBits(andRowBytes * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t argb = image.argb[std::size_t(y) * image.width + x];
            const std::uint32_t a = argb >> 24;
            // Less than half opaque becomes fully transparent. This also keeps the division by a
            // below away from zero.
            if (a < 0x80) {
                andBits[y * andRowBytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                continue;
            }
            // Undo the premultiplication, then scale each colour to the screen's maximum.
            const auto channel = [&](int shift, std::uint16_t max) {
                // With alpha 128, a stored 64 becomes 127; a stored 200 would give 398 and is
                // capped at 255.
                const std::uint32_t c = std::min<std::uint32_t>(((argb >> shift) & 0xFF) * 255 / a, 255);
                // Adding 127 rounds to the nearest step: 255 with a maximum of 31 gives 31.
                return (c * max + 127) / 255;
            };
            const std::uint32_t value = channel(16, format.redMax) << format.redShift
                | channel(8, format.greenMax) << format.greenShift | channel(0, format.blueMax) << format.blueShift;
            std::uint8_t* pixel = out.colour.data() + (std::size_t(y) * image.width + x) * bpp;
            // Low byte first whatever the host's byte order: 0xF800 is stored as 00 F8.
            for (int b = 0; b < bpp; ++b)
                pixel[b] = static_cast<std::uint8_t>(value >> (8 * b));
        }
    }
    RepackMask(andBits.data(), andRowBytes, image.width, image.height, out.colour.data(), bpp, out.mask);
    return true;
}
