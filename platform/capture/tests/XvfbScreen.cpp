/*
 * Changes what an X server shows by sending requests on one connection, which Open makes and the
 * destructor closes. The other methods use that connection unchecked, so Open must have succeeded
 * first. Painting turns 0xRRGGBB into a server pixel through Pixel, while the cursor passes its
 * colour on directly. Changes to monitors, pixels, cursor and pointer end in XSync, so another
 * connection sees them once the call returns.
 */
#include "XvfbScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

XvfbScreen::~XvfbScreen()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool XvfbScreen::Open(const std::string& display)
{
    if (m_display)
        XCloseDisplay(m_display);
    // A failed open leaves null here, so the destructor and a later Open have nothing to close.
    m_display = XOpenDisplay(display.c_str());
    return m_display != nullptr;
}

bool XvfbScreen::SetMonitors(const std::vector<XvfbMonitor>& monitors)
{
    const Window root = DefaultRootWindow(m_display);
    int major = 0, minor = 0;
    if (!XRRQueryVersion(m_display, &major, &minor))
        return false;
    XRRScreenResources* resources = XRRGetScreenResources(m_display, root);
    if (!resources || resources->noutput < 1)
        return false;
    RROutput output = resources->outputs[0];
    for (size_t i = 0; i < monitors.size(); ++i) {
        // The second argument is the number of output slots allocated, so only the first monitor
        // has an outputs[0] to write to.
        XRRMonitorInfo* monitor = XRRAllocateMonitor(m_display, i == 0 ? 1 : 0);
        monitor->name = XInternAtom(m_display, monitors[i].name, False);
        monitor->primary = monitors[i].primary;
        monitor->x = monitors[i].x;
        monitor->y = monitors[i].y;
        monitor->width = monitors[i].width;
        monitor->height = monitors[i].height;
        // The physical size is in millimetres. At 4 pixels each, 800 pixels become 200 mm, about
        // 102 dots per inch.
        monitor->mwidth = monitors[i].width / 4;
        monitor->mheight = monitors[i].height / 4;
        // A monitor holding the output replaces the one the server made for it.
        if (i == 0)
            monitor->outputs[0] = output;
        XRRSetMonitor(m_display, root, monitor);
        XRRFreeMonitors(monitor);
    }
    XRRFreeScreenResources(resources);
    XSync(m_display, False);
    return true;
}

unsigned long XvfbScreen::Pixel(uint32_t rgb)
{
    XColor colour {};
    // X uses 16 bits per channel, and multiplying by 257 repeats the byte: 0x80 becomes 0x8080 and
    // 0xFF becomes 0xFFFF, so full intensity stays full.
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(m_display, DefaultColormap(m_display, DefaultScreen(m_display)), &colour);
    return colour.pixel;
}

void XvfbScreen::Fill(int x, int y, int width, int height, uint32_t rgb)
{
    const Window root = DefaultRootWindow(m_display);
    GC gc = XCreateGC(m_display, root, 0, nullptr);
    // Lets the rectangle cover child windows too instead of being clipped around them.
    XSetSubwindowMode(m_display, gc, IncludeInferiors);
    XSetForeground(m_display, gc, Pixel(rgb));
    XFillRectangle(m_display, root, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(m_display, gc);
    XSync(m_display, False);
}

void XvfbScreen::SetCursor(int width, int height, int hotX, int hotY, uint32_t rgb, bool invisible)
{
    const Window root = DefaultRootWindow(m_display);
    // An X cursor is made of two one-bit images: source picks foreground or background for a
    // pixel, and mask decides whether the pixel is drawn.
    Pixmap source = XCreatePixmap(m_display, root, static_cast<unsigned>(width), static_cast<unsigned>(height), 1);
    Pixmap mask = XCreatePixmap(m_display, root, static_cast<unsigned>(width), static_cast<unsigned>(height), 1);
    // A graphics context fits drawables of the same depth, so it is made for source and serves
    // mask too; one made for the root would be refused at other depths.
    GC gc = XCreateGC(m_display, source, 0, nullptr);
    XSetForeground(m_display, gc, 1);
    XFillRectangle(m_display, source, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // With an empty mask no pixel is drawn, yet the cursor keeps its size and hot spot.
    XSetForeground(m_display, gc, invisible ? 0 : 1);
    XFillRectangle(m_display, mask, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(m_display, gc);
    XColor foreground {};
    foreground.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    foreground.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    foreground.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    // The source is all ones, so the background never shows, but the call below requires one.
    XColor background = foreground;
    Cursor cursor = XCreatePixmapCursor(m_display, source, mask, &foreground, &background,
                                        static_cast<unsigned>(hotX), static_cast<unsigned>(hotY));
    XDefineCursor(m_display, root, cursor);
    // The server keeps the cursor while the root window uses it, so its id and both pixmaps can be
    // freed now.
    XFreeCursor(m_display, cursor);
    XFreePixmap(m_display, source);
    XFreePixmap(m_display, mask);
    XSync(m_display, False);
}

void XvfbScreen::MovePointer(int x, int y)
{
    // With no source window the move is unconditional, and with the root as destination x and y
    // are screen coordinates.
    XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
    XSync(m_display, False);
}
