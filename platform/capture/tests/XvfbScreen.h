#pragma once
// Arranges what a test shows on an Xvfb's screen, on a connection of its own:
// RandR monitors, painted rectangles of the root window, the cursor and the
// pointer position.

#include <cstdint>
#include <string>
#include <vector>

// Xlib's own declaration, so that users of this header do not get Xlib's macros.
typedef struct _XDisplay Display;

struct XvfbMonitor {
    const char* name;
    int x, y, width, height;
    bool primary;
};

class XvfbScreen
{
public:
    XvfbScreen() = default;
    ~XvfbScreen();
    XvfbScreen(const XvfbScreen&) = delete;
    XvfbScreen& operator=(const XvfbScreen&) = delete;

    bool Open(const std::string& display);
    Display* Get() const { return m_display; }

    // Replaces the monitor list; the first takes over the server's one output.
    bool SetMonitors(const std::vector<XvfbMonitor>& monitors);
    // Fills a rectangle of the root window with 0xRRGGBB (nearest colour on 8 bits).
    void Fill(int x, int y, int width, int height, uint32_t rgb);
    // A cursor of width x height in one colour with the given hot spot, or an
    // invisible one, on the root window.
    void SetCursor(int width, int height, int hotX, int hotY, uint32_t rgb, bool invisible = false);
    void MovePointer(int x, int y);

private:
    unsigned long Pixel(uint32_t rgb);

    Display* m_display = nullptr;
};
