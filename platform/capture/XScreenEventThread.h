#pragma once

#include "ScreenRect.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A thread with a connection of its own that reports what the X server says about
// the screen: every damaged rectangle (XDamage, raw rectangles, nothing coalesced
// by the server) and screen-size changes (RandR). Callbacks run on this thread.
class XScreenEventThread {
public:
    using DamageCallback = std::function<void(const ScreenRect&)>;
    using ScreenChangeCallback = std::function<void(int width, int height)>;
    using CursorChangeCallback = std::function<void()>;

    XScreenEventThread() = default;
    ~XScreenEventThread();
    XScreenEventThread(const XScreenEventThread&) = delete;
    XScreenEventThread& operator=(const XScreenEventThread&) = delete;

    // False when the display cannot be opened or has no XDamage; RandR is optional.
    bool Start(const std::string& displayName, DamageCallback onDamage, ScreenChangeCallback onScreenChange,
               CursorChangeCallback onCursorChange = nullptr);
    void Stop();
    bool Running() const { return m_thread.joinable(); }

private:
    void Run(void* display, unsigned long damage, int damageEvent, int randrEvent, int fixesEvent);

    std::thread m_thread;
    int m_wakeFd = -1;
    std::atomic<bool> m_bQuit { false };
    DamageCallback m_onDamage;
    ScreenChangeCallback m_onScreenChange;
    CursorChangeCallback m_onCursorChange;
};
