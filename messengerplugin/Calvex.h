#pragma once
// The messenger meeting plug-in libCalvex.so as a messenger sees it: load the
// library, call CreateMeeting with a media client of your own and the page's
// address, then drive the returned IMeeting. The library keeps the client
// pointer and never frees it; nothing frees the meeting object either, so
// that GetResult still answers after WM_MEETING_CLOSED.
//
// Window messages to the host arrive as platform/ui window messages on the
// notify window (HWND is a QObject*).

#include "AMFVariant.h"
#include "WindowMessage.h"

#include <QString>

class QWidget;

#define CALVEX_EXPORT __attribute__((visibility("default")))

// To the meeting window, from its sink.
constexpr UINT WM_MEETING_CLOSE = 0xC02;
constexpr UINT WM_MEETING_CAPTURE = 0xC03; // wParam 0 start, 1 stop
constexpr UINT WM_MEETING_REDRAW = 0xC0A;
// To the host's notify window (wParam 0, lParam 0).
constexpr UINT WM_MEETING_CLOSED = 0xE28; // sent: the window has ended
constexpr UINT WM_MEETING_RESULT = 0xE29; // posted: GetResult has a new value

// What the host holds. The nine slots keep their order: a host built against
// this header calls through the table.
class CALVEX_EXPORT IMeeting
{
public:
    IMeeting();
    IMeeting(const IMeeting& other);
    IMeeting& operator=(const IMeeting& other);

    virtual void Close() = 0;
    virtual void Reserved1(int) = 0;
    virtual void Reserved2(int, int) = 0;
    // Modal: runs the window and returns its result; modeless: creates and
    // shows it and returns 1, or 0 when another meeting window runs.
    virtual int Show(bool modal) = 0;
    virtual QWidget* GetWnd() = 0;
    virtual QWidget* GetDialog() = 0;
    virtual void SetNotifyWindow(HWND window) = 0;
    virtual QString GetParam() = 0;
    virtual AMFVariant GetResult() = 0;
};

// What the meeting window hands to the media client. Every slot may be
// called on any thread.
class IMeetingWindowSink
{
public:
    virtual void OnClose() = 0;
    virtual void OnResult(const AMFVariant& value) = 0;
    virtual void OnRedraw() = 0;
    // Returns the window to capture once the meeting window has prepared it:
    // in mode 1 the capture-region frame, otherwise `window`.
    virtual HWND OnStartCapture(HWND window, int value, int mode) = 0;
    virtual void OnStopCapture() = 0;

protected:
    ~IMeetingWindowSink() = default;
};

// The messenger's media client: another interface than the program's
// CRtmpClient (libProxy.so), kept in a namespace of its own so the two never
// meet in one program. The plug-in calls slots 0, 1 and 21 only; the others
// hold their places in the table.
namespace messenger {

class CRtmpClient
{
public:
    // 0 from IMeeting::Close, 1 from the window's close box; after 1 the
    // client answers with IMeetingWindowSink::OnClose once it has left.
    virtual void CloseSession(int reason) = 0;
    // Once, as the window starts; the client keeps the sink until the session ends.
    virtual void StartSession(IMeetingWindowSink* sink, HWND dialog, int reserved) = 0;
    virtual void Placeholder2() {}
    virtual void Placeholder3() {}
    virtual void Placeholder4() {}
    virtual void Placeholder5() {}
    virtual void Placeholder6() {}
    virtual void Placeholder7() {}
    virtual void Placeholder8() {}
    virtual void Placeholder9() {}
    virtual void Placeholder10() {}
    virtual void Placeholder11() {}
    virtual void Placeholder12() {}
    virtual void Placeholder13() {}
    virtual void Placeholder14() {}
    virtual void Placeholder15() {}
    virtual void Placeholder16() {}
    virtual void Placeholder17() {}
    virtual void Placeholder18() {}
    virtual void Placeholder19() {}
    virtual void Placeholder20() {}
    // Every second while capturing: whether the captured window is minimised.
    virtual void SetCaptureWindowMinimized(bool minimised) = 0;

protected:
    ~CRtmpClient() = default;
};

} // namespace messenger

// url and param are NUL-terminated wide strings (UTF-32 here).
extern "C" CALVEX_EXPORT IMeeting* CreateMeeting(messenger::CRtmpClient* client, const wchar_t* url,
                                                 const wchar_t* param);
using CreateMeetingFunction = IMeeting* (*)(messenger::CRtmpClient*, const wchar_t*, const wchar_t*);
