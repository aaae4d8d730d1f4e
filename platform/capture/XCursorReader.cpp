/*
 * Fetches the cursor image and the pointer position from the X server. Init must succeed first: it
 * stores the display both readers use, which this class never closes, and until then both return
 * false.
 */
#include "XCursorReader.h"

#include <X11/extensions/Xfixes.h>

bool XCursorReader::Init(Display* display)
{
    m_pDisplay = nullptr;
    int event = 0, error = 0;
    if (!display || !XFixesQueryExtension(display, &event, &error))
        return false;
    m_pDisplay = display;
    return true;
}

bool XCursorReader::ReadImage(CursorImage& out) const
{
    if (!m_pDisplay)
        return false;
    XFixesCursorImage* image = XFixesGetCursorImage(m_pDisplay);
    if (!image)
        return false;
    out.width = image->width;
    out.height = image->height;
    out.hotX = image->xhot;
    out.hotY = image->yhot;
    out.serial = image->cursor_serial;
    const std::size_t count = static_cast<std::size_t>(image->width) * image->height;
    // A CursorImage used again keeps its allocation as long as the shape does not grow.
    out.argb.resize(count);
    // Xlib hands the 32-bit pixels in longs.
    for (std::size_t i = 0; i < count; ++i)
        out.argb[i] = static_cast<std::uint32_t>(image->pixels[i]);
    XFree(image);
    return true;
}

bool XCursorReader::PointerPosition(int& x, int& y) const
{
    if (!m_pDisplay)
        return false;
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    // x and y are relative to the root window; the result is False when the pointer is on another
    // screen.
    return XQueryPointer(m_pDisplay, DefaultRootWindow(m_pDisplay), &root, &child, &x, &y, &wx, &wy, &mask);
}
