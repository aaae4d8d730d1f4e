/*
 * Composites a premultiplied ARGB cursor into a raw frame buffer, in place. Blend clips each
 * cursor pixel to the frame, then Load gathers the stored bytes into an integer and the palette or
 * Channel turns it into 8-bit colours. After mixing, Masked or NearestIndex goes the other way and
 * Store writes the bytes back. Nothing is kept between calls.
 */
#include "CursorOverlay.h"

#include "XCursorReader.h"

#include <bit>

namespace {
// countr_zero of an empty mask would give 32, and shifting a 32-bit value by 32 is undefined,
// hence 0.
int Shift(uint32_t mask)
{
    return mask ? std::countr_zero(mask) : 0;
}

int Bits(uint32_t mask)
{
    return std::popcount(mask);
}

// A channel of a masked pixel value, widened to 8 bits.
uint32_t Channel(uint32_t value, uint32_t mask)
{
    const int bits = Bits(mask);
    if (bits == 0)
        return 0;
    const uint32_t raw = (value & mask) >> Shift(mask);
    // Narrow channels are scaled with rounding so that full scale maps to 255: with 5 bits, raw 16
    // gives (16 * 255 + 15) / 31 = 132. Wider ones keep their top 8 bits.
    return bits >= 8 ? raw >> (bits - 8) : (raw * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
}

uint32_t Masked(uint32_t channel, uint32_t mask)
{
    const int bits = Bits(mask);
    if (bits == 0)
        return 0;
    // Keeps the top bits of a narrow channel: 132 in a 5-bit mask becomes 132 >> 3 = 16, the value
    // Channel widened it from.
    const uint32_t raw = bits >= 8 ? channel << (bits - 8) : channel >> (8 - bits);
    return (raw << Shift(mask)) & mask;
}

uint32_t Load(const uint8_t* pixel, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(pixel[i]) << (8 * i);
    return value;
}

void Store(uint8_t* pixel, int bytes, uint32_t value)
{
    for (int i = 0; i < bytes; ++i)
        pixel[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Smallest squared RGB distance over all 256 entries; the strict comparison keeps the lowest index
// among equals, and -1 marks that nothing is measured yet.
uint8_t NearestIndex(const ScreenPixelFormat& format, uint32_t rgb)
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const long dr = static_cast<long>((format.palette[i] >> 16) & 0xFF) - ((rgb >> 16) & 0xFF);
        const long dg = static_cast<long>((format.palette[i] >> 8) & 0xFF) - ((rgb >> 8) & 0xFF);
        const long db = static_cast<long>(format.palette[i] & 0xFF) - (rgb & 0xFF);
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}
}

void CursorOverlay::Blend(const CursorImage& cursor, int pointerX, int pointerY, uint8_t* frame, int width,
                          int height, const ScreenPixelFormat& format, int originX, int originY)
{
    const int bytes = format.bitsPerPixel / 8;
    // The loops index argb by width and height, so an image whose pixel count disagrees with its
    // size is refused. Pixels under 8 bits give 0 bytes and end here too.
    if (!frame || bytes < 1 || bytes > 4
        || cursor.argb.size() != static_cast<size_t>(cursor.width) * cursor.height)
        return;
    const int left = pointerX - cursor.hotX - originX;
    const int top = pointerY - cursor.hotY - originY;
    for (int row = 0; row < cursor.height; ++row) {
        const int y = top + row;
        if (y < 0 || y >= height)
            continue;
        for (int column = 0; column < cursor.width; ++column) {
            const int x = left + column;
            if (x < 0 || x >= width)
                continue;
            const uint32_t source = cursor.argb[static_cast<size_t>(row) * cursor.width + column];
            const uint32_t alpha = source >> 24;
            if (alpha == 0)
                continue;
            uint8_t* pixel = frame + (static_cast<size_t>(y) * width + x) * bytes;
            const uint32_t value = Load(pixel, bytes);
            uint32_t r, g, b;
            if (format.paletted) {
                const uint32_t rgb = format.palette[value & 0xFF];
                r = (rgb >> 16) & 0xFF;
                g = (rgb >> 8) & 0xFF;
                b = rgb & 0xFF;
            } else {
                r = Channel(value, format.redMask);
                g = Channel(value, format.greenMask);
                b = Channel(value, format.blueMask);
            }
            // The cursor's colours are premultiplied by its alpha.
            r = ((source >> 16) & 0xFF) + r * (255 - alpha) / 255;
            g = ((source >> 8) & 0xFF) + g * (255 - alpha) / 255;
            b = (source & 0xFF) + b * (255 - alpha) / 255;
            // A colour above its own alpha would spill into the neighbouring channel when packed:
            // 200 at alpha 100 over 255 sums to 200 + 155 = 355.
            r = r > 255 ? 255 : r;
            g = g > 255 ? 255 : g;
            b = b > 255 ? 255 : b;
            if (format.paletted)
                Store(pixel, bytes, NearestIndex(format, (r << 16) | (g << 8) | b));
            else
                Store(pixel, bytes, (value & ~(format.redMask | format.greenMask | format.blueMask))
                                        | Masked(r, format.redMask) | Masked(g, format.greenMask)
                                        | Masked(b, format.blueMask));
        }
    }
}
