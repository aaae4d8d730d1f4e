#pragma once
// The desktop, or one window's rectangle of it, as pictures for the desktop
// stream ("liveV<own id>-10000"): read from the X server of $DISPLAY through
// shared memory, as 24-bit RGB rows. One object per capture thread (an X
// connection belongs to one thread).

#include <cstdint>
#include <memory>
#include <vector>

class XScreenConnection;
class XShmGrabber;

class ScreenPicture {
public:
    // window 0: the whole screen.
    explicit ScreenPicture(uint32_t window);
    ~ScreenPicture();
    ScreenPicture(const ScreenPicture&) = delete;
    ScreenPicture& operator=(const ScreenPicture&) = delete;

    // False while the display cannot be read, or the window is gone or off screen.
    bool Read(std::vector<uint8_t>& rgb, int* width, int* height);

    // Whether $DISPLAY can be read at all (checked before a capture is announced).
    static bool Available();

private:
    bool Open();

    uint32_t m_window;
    std::unique_ptr<XScreenConnection> m_connection;
    std::unique_ptr<XShmGrabber> m_grabber;
    std::vector<uint8_t> m_raw;
};
