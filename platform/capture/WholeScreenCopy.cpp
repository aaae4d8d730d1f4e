/*
 * Reads the root window into one packed buffer. Take clears the old picture first and sets the
 * size only after the conversion, so a failure leaves an empty copy. Pixels already in the target
 * layout are taken straight from the image rows; others go through XGetPixel and one Channel per
 * colour.
 */
#include "WholeScreenCopy.h"

#include "XScreenConnection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The shift and width of a channel mask, to scale it to 8 bits.
struct Channel {
    int shift = 0;
    int bits = 0;
    // Strips the trailing zeros, then counts the run of ones: 0x7E0 gives shift 5 and 6 bits.
    explicit Channel(unsigned long mask)
    {
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    uint32_t Eight(unsigned long pixel) const
    {
        if (bits == 0)
            return 0;
        const uint32_t value = uint32_t(pixel >> shift) & ((1u << bits) - 1);
        // Narrow values are stretched to the full range, rounding down: 16 of 5 bits gives 16 *
        // 255 / 31 = 131, and 31 gives 255.
        return bits >= 8 ? value >> (bits - 8) : (value * 255u) / ((1u << bits) - 1);
    }
};

} // namespace

bool WholeScreenCopy::Take(const XScreenConnection& connection)
{
    width = height = 0;
    pixels.clear();
    Display* display = connection.Dpy();
    if (!display)
        return false;
    const int w = connection.Width();
    const int h = connection.Height();
    if (w <= 0 || h <= 0)
        return false;
    // Has to exist before the request, since it compares the error count with the one at its
    // construction.
    XErrorTrap trap(display);
    XImage* image = XGetImage(display, connection.Root(), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (trap.Failed() || !image)
        return false;
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    pixels.resize(size_t(w) * size_t(h));
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00
        && image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = pixels.data() + size_t(y) * size_t(w);
        if (direct) {
            // Rows start bytes_per_line apart, which need not equal w * 4.
            const auto* source = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
            for (int x = 0; x < w; ++x)
                row[x] = source[x] & 0xFFFFFF;
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            row[x] = (red.Eight(pixel) << 16) | (green.Eight(pixel) << 8) | blue.Eight(pixel);
        }
    }
    XDestroyImage(image);
    width = w;
    height = h;
    return true;
}
