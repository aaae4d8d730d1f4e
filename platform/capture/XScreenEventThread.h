#pragma once

#include "ScreenRect.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A thread with a connection of its own that reports what the X server says about
// the screen: every damaged rectangle (XDamage, raw rectangles, nothing coalesced
// by the server), screen-size changes (RandR), cursor shape changes (XFixes) and
// pointer motion (XInput2 raw motion, which arrives whichever window the pointer is
// over). Callbacks run on this thread. Whoever follows these never needs to poll.
class XScreenEventThread {
public:
    using DamageCallback = std::function<void(const ScreenRect&)>;
    using ScreenChangeCallback = std::function<void(int width, int height)>;
    using CursorChangeCallback = std::function<void()>;
    using PointerMotionCallback = std::function<void()>;

    XScreenEventThread() = default;
    ~XScreenEventThread();
    XScreenEventThread(const XScreenEventThread&) = delete;
    XScreenEventThread& operator=(const XScreenEventThread&) = delete;

    // False when the display cannot be opened, or onDamage is given and the display
    // has no XDamage; RandR, XFixes and XInput2 are optional (see the Follows calls).
    bool Start(const std::string& displayName, DamageCallback onDamage, ScreenChangeCallback onScreenChange,
               CursorChangeCallback onCursorChange = nullptr, PointerMotionCallback onPointerMotion = nullptr);
    void Stop();
    bool Running() const { return m_thread.joinable(); }
    // Whether the cursor and pointer callbacks will be called: false when the server
    // lacks XFixes or XInput 2, so the caller keeps asking the server itself.
    bool FollowsCursor() const { return m_bFollowsCursor; }
    bool FollowsPointer() const { return m_bFollowsPointer; }

private:
    struct Extensions {
        unsigned long damage = 0;
        int damageEvent = -1;
        int randrEvent = -1;
        int fixesEvent = -1;
        int inputOpcode = -1;
    };
    void Run(void* display, Extensions extensions);

    std::thread m_thread;
    int m_wakeFd = -1;
    std::atomic<bool> m_bQuit { false };
    bool m_bFollowsCursor = false;
    bool m_bFollowsPointer = false;
    DamageCallback m_onDamage;
    ScreenChangeCallback m_onScreenChange;
    CursorChangeCallback m_onCursorChange;
    PointerMotionCallback m_onPointerMotion;
};
