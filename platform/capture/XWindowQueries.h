#pragma once

#include "ScreenRect.h"

#include <X11/Xlib.h>
#include <cstdint>
#include <string>
#include <vector>

// The window questions the capture and the input filter ask, in X terms. Top-level
// windows are the children of the root (a window manager's frame counts as the
// window it frames). Every call copes with windows that vanish meanwhile.
class XWindowQueries {
public:
    explicit XWindowQueries(Display* display);

    Window Root() const { return m_root; }
    // Top-level windows from the top of the stacking order down.
    std::vector<Window> TopLevelWindows() const;
    // Outer rectangle in screen coordinates; false when the window is gone.
    bool Geometry(Window window, ScreenRect& out) const;
    bool IsShown(Window window) const;
    // For a top-level window (a child of the root): whether it is viewable and its
    // rectangle, border included, from one request instead of three.
    bool TopLevelPlacement(Window window, bool& shown, ScreenRect& out) const;
    // WM_STATE says iconic (on the window or the client it frames).
    bool IsIconic(Window window) const;
    // _NET_WM_PID of the window or its client; 0 when none (another process).
    std::uint32_t ProcessId(Window window) const;
    // _NET_WM_NAME, else WM_NAME; empty when neither is set.
    std::string Title(Window window) const;
    // The top-level window holding the input focus; 0 when none.
    Window FocusWindow() const;
    // The top-most viewable top-level window whose shape holds the point; 0 for the root.
    Window WindowAtPoint(int x, int y) const;
    // The bounding shape's rectangles in screen coordinates; false when unshaped.
    bool ShapeRects(Window window, std::vector<ScreenRect>& out) const;
    // Maps and raises the window (and its client's frame).
    void Restore(Window window) const;
    // The top-level window that contains this one; the window itself when top-level.
    Window TopLevelOf(Window window) const;

private:
    Window ClientOf(Window window) const;
    bool HasProperty(Window window, Atom atom) const;

    Display* m_pDisplay;
    Window m_root;
    Atom m_wmState;
    Atom m_netWmPid;
    Atom m_netWmName;
    Atom m_utf8String;
};
