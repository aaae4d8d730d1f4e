#pragma once

#include <X11/Xlib.h>
#include <cstdint>
#include <string>

// A plain top-level window for capture tests, on a connection of its own (as an
// application would have): given a _NET_WM_PID and a title, mapped, and waited for.
class TestWindow {
public:
    TestWindow() = default;
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // pid 0: no _NET_WM_PID at all.
    bool Create(const std::string& display, int x, int y, int width, int height, std::uint32_t pid,
                const std::string& title = "test window", unsigned long background = 0x336699);
    void Destroy();

    Display* Dpy() const { return m_pDisplay; }
    Window Id() const { return m_window; }
    void Fill(int x, int y, int width, int height, unsigned long pixel);
    void Move(int x, int y);
    void Focus();
    // Waits (bounded) for the server to have handled everything sent so far.
    void Sync();

private:
    Display* m_pDisplay = nullptr;
    Window m_window = 0;
    GC m_gc = nullptr;
};
