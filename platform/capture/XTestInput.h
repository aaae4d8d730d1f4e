#pragma once

#include <X11/Xlib.h>
#include <cstdint>

// Synthetic input through XTest, and the keyboard and pointer state it depends on.
class XTestInput {
public:
    // False when the server has no XTest.
    bool Init(Display* display);

    void Key(unsigned keycode, bool down) const;
    void MotionTo(int x, int y) const;
    // Physical button 1..5 (4 and 5 are the wheel).
    void Button(unsigned button, bool down) const;
    void Flush() const;

    // The keycode that produces keysym, and its shift level (0 plain, 1 with Shift);
    // 0 when no key produces it at level 0 or 1.
    unsigned KeycodeForKeysym(unsigned long keysym, int& level) const;
    bool IsKeycodeDown(unsigned keycode) const;
    // The core pointer mapping has buttons 1 and 3 exchanged (a left-handed mouse).
    bool ButtonsSwapped() const;

private:
    Display* m_pDisplay = nullptr;
};
