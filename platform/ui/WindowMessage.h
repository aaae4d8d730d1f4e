#pragma once
// Private window messages between objects and threads.
//
// A receiver is any QObject whose event() handles WindowMessageEvent.
// PostMessage queues the message on the receiver's thread; SendMessage delivers
// it directly on the same thread and, from another thread, hands it to the
// receiver's thread and blocks until the handler has run. Message numbers keep
// their historical values (WM_USER + n).
//
// A heap object passed with a message belongs to the receiver, which adopts it
// at once (std::unique_ptr). A message still queued when its receiver is
// destroyed is dropped with the receiver's pending events; a poster whose
// message carries heap objects gives PostMessage a release function, which
// frees them if the message is dropped before any receiver took it.

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HWND = QObject*;

constexpr UINT WM_USER = 0x0400;

// Frees the heap objects of a message that no receiver took.
using MessageRelease = void (*)(WPARAM wParam, LPARAM lParam);

class WindowMessageEvent : public QEvent
{
public:
    WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam, MessageRelease release = nullptr);
    ~WindowMessageEvent() override;

    // The one event type of all window messages, the same in every copy of
    // this code (the program and each library that links it).
    static QEvent::Type EventType();

    UINT Message() const { return m_message; }
    WPARAM WParam() const { return m_wParam; }
    LPARAM LParam() const { return m_lParam; }

    // What SendMessage returns to its caller; 0 unless the handler sets it.
    LRESULT Result() const { return m_result; }
    void SetResult(LRESULT result) { m_result = result; }

    // Called by a receiver as it handles the message (CDialogBase and
    // CMessageWindow do): its heap objects are the receiver's from here on.
    void MarkTaken() { m_release = nullptr; }

private:
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    LRESULT m_result = 0;
    MessageRelease m_release;
};

// Queues the message to the target's thread. False for a null target (the
// caller still owns what the message carries).
bool PostMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam, MessageRelease release = nullptr);

// Delivers the message and returns the handler's result. From another thread
// the caller blocks until the target's thread (which must run an event loop)
// has handled it; 0 for a null target, a target whose thread has ended, or a
// target destroyed before the message reached it. The caller's own thread
// handles nothing while it waits: a thread that the target's thread may itself
// be waiting for (a worker the UI thread joins) posts instead.
LRESULT SendMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam);

// A plain receiver that forwards every window message to a handler; for
// non-widget receivers and tests. Other events go to QObject.
class CMessageWindow : public QObject
{
public:
    using Handler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

    explicit CMessageWindow(Handler handler = {}, QObject* parent = nullptr);

    void SetHandler(Handler handler);

protected:
    bool event(QEvent* event) override;

private:
    Handler m_handler;
};
