#pragma once
// Takes over the event handling of a window (any QObject) that this object
// did not create. Any number of objects may hook the same window: the newest
// sees each event first and passes it on to the older ones, the oldest to the
// window's own handling. Hooking is an event filter that the first object on a
// window installs and the last one removes; the window's destruction unhooks
// every object (PreDetach, unhook, PostDetach for each, newest first).
// UI thread only.

#include "WindowMessage.h"

class QEvent;

class CWindowSubclass
{
public:
    CWindowSubclass();
    // Virtual so that a derived object deleted through this base unhooks and
    // cleans up completely.
    virtual ~CWindowSubclass();

    CWindowSubclass(const CWindowSubclass&) = delete;
    CWindowSubclass& operator=(const CWindowSubclass&) = delete;

    // Hooks a window; null unhooks (always true). False when this object
    // already hooks a window or the window is null.
    virtual bool HookWindow(HWND window);
    virtual bool IsValid() const { return IsWindowAlive(); }
    virtual void PreDetach() {}
    virtual void PostDetach() {}
    virtual bool IsHooked() const { return m_window != nullptr; }
    virtual bool IsWindowAlive() const;
    // Repaints a hooked widget.
    virtual void Invalidate();
    virtual bool PostMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Handles an event of the hooked window; true stops it (the window and
    // older objects do not see it). The base passes it to the next older
    // object, and from the oldest to the window's own handling (false).
    virtual bool WindowProc(HWND window, QEvent* event);

    HWND GetHwnd() const { return m_window; }

protected:
    // The event being handled, passed on as the base WindowProc would.
    bool Default();

private:
    friend class WindowSubclassFilter;

    HWND m_window = nullptr;
    CWindowSubclass* m_next = nullptr; // hooked before this one on the same window
};
