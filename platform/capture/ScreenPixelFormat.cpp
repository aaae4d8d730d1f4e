/*
 * Fills a ScreenPixelFormat from the connection's default visual, and for 8-bit pixels also
 * fetches the colour map; without a display it returns the zeroed defaults.
 */
#include "ScreenPixelFormat.h"

#include "XScreenConnection.h"

#include <X11/Xutil.h>

ScreenPixelFormat ReadScreenPixelFormat(const XScreenConnection& connection)
{
    ScreenPixelFormat format;
    Display* display = connection.Dpy();
    if (!display)
        return format;
    Visual* visual = connection.ScreenVisual();
    format.depth = connection.Depth();
    format.bitsPerPixel = connection.ImageBitsPerPixel();
    format.redMask = static_cast<uint32_t>(visual->red_mask);
    format.greenMask = static_cast<uint32_t>(visual->green_mask);
    format.blueMask = static_cast<uint32_t>(visual->blue_mask);
    format.paletted = format.bitsPerPixel == 8;
    if (format.paletted) {
        XColor colours[256];
        // The visual may have fewer entries than the palette holds; the remainder stays 0 from the
        // array's initialiser.
        const int entries = visual->map_entries < 256 ? visual->map_entries : 256;
        for (int i = 0; i < entries; ++i)
            colours[i].pixel = static_cast<unsigned long>(i);
        XQueryColors(display, DefaultColormap(display, connection.Screen()), colours, entries);
        // XColor carries 16 bits per channel, so each is cut to its high byte: 0xFFFF becomes
        // 0xFF.
        for (int i = 0; i < entries; ++i)
            format.palette[i] = (static_cast<uint32_t>(colours[i].red >> 8) << 16)
                | (static_cast<uint32_t>(colours[i].green >> 8) << 8) | (colours[i].blue >> 8);
    }
    return format;
}
