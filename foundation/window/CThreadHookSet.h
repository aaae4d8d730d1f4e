#pragma once
// Thread hooks over an application-wide event filter: each set flag routes one
// kind of event of the UI thread's objects to a virtual handler. Hook sets
// stack like Windows hooks: the newest installed sees an event first, and a
// handler that stops an event keeps it from the older sets and the target.
//
// Kinds, with what stands for the Windows hook here:
//   0x1   WH_CALLWNDPROC     every event before its target (OnCallWndProc)
//   0x2   WH_CALLWNDPROCRET  accepted but never called: a Qt filter sees an event
//                            only before its target handles it
//   0x4   WH_CBT             window creation (first polish), activation, focus,
//                            and closing as SC_CLOSE (OnCbt; TRUE prevents closing
//                            and stops the event)
//   0x8   WH_FOREGROUNDIDLE  the event loop is about to wait (OnForegroundIdle)
//   0x10  WH_GETMESSAGE      window messages taken from the queue (OnGetMessage)
//   0x20  WH_KEYBOARD        key presses and releases, once each (OnKeyboard)
//   0x40  WH_MOUSE           mouse events from the window system (OnMouse)
//   0x80  WH_MSGFILTER       events inside a modal dialog or popup menu (OnMsgFilter)
//   0x100 WH_SHELL           activation of a top-level window (OnShell)
//   0x200 WH_SYSMSGFILTER    events inside a popup menu (OnSysMsgFilter)

#include "WindowMessage.h"

#include <QObject>
#include <QString>

#include <memory>

class QEvent;

// The message record of a hook: a window message, or a Qt event under the
// number of the Windows message it stands for (0 for events without one).
struct HookMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    QEvent* event = nullptr;
};

constexpr unsigned HOOK_CALLWNDPROC = 0x1;
constexpr unsigned HOOK_CALLWNDPROCRET = 0x2;
constexpr unsigned HOOK_CBT = 0x4;
constexpr unsigned HOOK_FOREGROUNDIDLE = 0x8;
constexpr unsigned HOOK_GETMESSAGE = 0x10;
constexpr unsigned HOOK_KEYBOARD = 0x20;
constexpr unsigned HOOK_MOUSE = 0x40;
constexpr unsigned HOOK_MSGFILTER = 0x80;
constexpr unsigned HOOK_SHELL = 0x100;
constexpr unsigned HOOK_SYSMSGFILTER = 0x200;

// CBT codes and the system command the CBT handler gets (Windows values).
constexpr int HCBT_ACTIVATE = 5;
constexpr int HCBT_CREATEWND = 3;
constexpr int HCBT_SETFOCUS = 9;
constexpr int HCBT_SYSCOMMAND = 8;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr int HSHELL_WINDOWACTIVATED = 4;
constexpr int HC_ACTION = 0;

class CThreadHookSet
{
public:
    CThreadHookSet();
    // Removes the hooks.
    virtual ~CThreadHookSet();

    CThreadHookSet(const CThreadHookSet&) = delete;
    CThreadHookSet& operator=(const CThreadHookSet&) = delete;

    // Removes the hooks installed before, then installs the kinds in flags.
    // The class filter (a class name such as "QMenu", compared without regard
    // to case; empty admits every window) limits the call-window-procedure
    // hook. False without an application or off its thread.
    bool InstallHooks(unsigned flags, const QString& classFilter = QString());
    void RemoveHooks();
    unsigned InstalledHooks() const { return m_flags; }
    QString ClassFilter() const { return m_classFilter; }

    virtual void OnCallWndProc(const HookMessage&) {}
    virtual void OnCallWndProcRet(const HookMessage&, LRESULT) {}
    // WPARAM is the window for HCBT_CREATEWND, HCBT_ACTIVATE and HCBT_SETFOCUS,
    // SC_CLOSE for HCBT_SYSCOMMAND (lParam the window then).
    virtual bool OnCbt(int, WPARAM, LPARAM) { return false; }
    virtual void OnForegroundIdle() {}
    virtual void OnGetMessage(const HookMessage&) {}
    // wParam: the Qt key; lParam: bit 31 set for a release.
    virtual void OnKeyboard(WPARAM, LPARAM) {}
    // wParam: the Windows mouse message; lParam: the window.
    virtual void OnMouse(WPARAM, LPARAM) {}
    virtual void OnMsgFilter(const HookMessage&, int) {}
    virtual bool OnShell(int, WPARAM, LPARAM) { return false; }
    virtual void OnSysMsgFilter(const HookMessage&, int) {}

    // Whether the class filter admits the window.
    bool Admits(HWND window) const;

private:
    class Filter;
    friend class Filter;

    unsigned m_flags = 0;
    QString m_classFilter;
    std::unique_ptr<Filter> m_filter;
};
