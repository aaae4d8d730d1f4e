/*
 * Sends synthetic keyboard and pointer events through XTest and reads the key and button state
 * needed to choose them. Init must succeed first: until then the stored display is null, and the
 * other calls do nothing or return 0 or false. Xlib buffers the events, so a caller ends a batch
 * with Flush.
 */
#include "XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

bool XTestInput::Init(Display* display)
{
    m_pDisplay = nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor))
        return false;
    m_pDisplay = display;
    return true;
}

void XTestInput::Key(unsigned keycode, bool down) const
{
    if (m_pDisplay && keycode)
        XTestFakeKeyEvent(m_pDisplay, keycode, down, CurrentTime);
}

void XTestInput::MotionTo(int x, int y) const
{
    if (m_pDisplay)
        XTestFakeMotionEvent(m_pDisplay, -1, x, y, CurrentTime);
}

void XTestInput::Button(unsigned button, bool down) const
{
    if (m_pDisplay && button >= 1 && button <= 5)
        XTestFakeButtonEvent(m_pDisplay, button, down, CurrentTime);
}

void XTestInput::Flush() const
{
    if (m_pDisplay)
        XFlush(m_pDisplay);
}

unsigned XTestInput::KeycodeForKeysym(unsigned long keysym, int& level) const
{
    level = 0;
    if (!m_pDisplay)
        return 0;
    const KeyCode keycode = XKeysymToKeycode(m_pDisplay, keysym);
    if (!keycode)
        return 0;
    // XKeysymToKeycode may match a level the caller cannot reach with Shift alone, so only levels
    // 0 and 1 of group 0 are accepted.
    for (int l = 0; l < 2; ++l) {
        if (XkbKeycodeToKeysym(m_pDisplay, keycode, 0, l) == keysym) {
            level = l;
            return keycode;
        }
    }
    return 0;
}

bool XTestInput::IsKeycodeDown(unsigned keycode) const
{
    if (!m_pDisplay || keycode > 255)
        return false;
    char keys[32] = {};
    XQueryKeymap(m_pDisplay, keys);
    // One bit per keycode, lowest bit first: keycode 38 is bit 6 of byte 4.
    return (keys[keycode / 8] >> (keycode % 8)) & 1;
}

bool XTestInput::ButtonsSwapped() const
{
    if (!m_pDisplay)
        return false;
    unsigned char map[16] = {};
    const int count = XGetPointerMapping(m_pDisplay, map, sizeof map);
    // Entry i is the logical button of physical button i + 1, so a swapped mouse starts 3, 2, 1.
    return count >= 3 && map[0] == 3 && map[2] == 1;
}
