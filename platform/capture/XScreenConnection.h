#pragma once

#include "CaptureFormat.h"
#include "ScreenRect.h"

#include <X11/Xlib.h>
#include <string>
#include <vector>

// One Xlib connection to the default screen of a display, with the screen's size
// and pixel format. Each thread that talks to X owns its own connection.
class XScreenConnection {
public:
    XScreenConnection() = default;
    ~XScreenConnection();
    XScreenConnection(const XScreenConnection&) = delete;
    XScreenConnection& operator=(const XScreenConnection&) = delete;

    // name null: $DISPLAY. False when the display cannot be opened; a refusal
    // by a busy server is tried again a few times first.
    bool Open(const char* name = nullptr);
    void Close();

    Display* Dpy() const { return m_pDisplay; }
    int Screen() const { return m_nScreen; }
    Window Root() const { return m_root; }
    Visual* ScreenVisual() const;
    int Depth() const;
    int Width() const;
    int Height() const;
    ScreenRect Bounds() const { return { 0, 0, Width(), Height() }; }
    // Bits per pixel of the ZPixmap images of the screen's depth.
    int ImageBitsPerPixel() const;
    // False for visuals the capture cannot serve (see CaptureFormatFromMasks).
    bool ReadFormat(CaptureFormat& out) const;
    // The monitors RandR reports, primary first; the whole screen when RandR has none.
    std::vector<ScreenRect> Monitors() const;

private:
    Display* m_pDisplay = nullptr;
    int m_nScreen = 0;
    Window m_root = 0;
};

// Xlib's default error handler ends the process; capture code instead checks for
// errors around calls on windows that may vanish at any time.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    // Syncs with the server and tells whether any request since construction failed.
    bool Failed();

private:
    Display* m_pDisplay;
    int m_nSaved;
};
