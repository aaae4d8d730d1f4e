#pragma once
// The video cycle: the top bar's command (wiring row 4) asks for the number
// of windows, the interval and whether the own cameras take part, then every
// step of the window's timer closes what is open and watches the next pairs
// of the user list. The walk itself is session/video's VideoCycleWalk; the
// running flag and the choices stay the session's.

#include "CSignal.h"

#include <functional>

class CMeetingMainDlg;
class VideoWatching;

// The user-list row the next cycle step starts at; kept across stops and restarts.
extern int g_nVideoCyclePos;

class VideoCycleController : public CSignalReceiver
{
public:
    VideoCycleController(CMeetingMainDlg& window, VideoWatching& watching);

    // The top bar's command: stop, or ask and start.
    void StartVideoCycle(bool stop);
    // Starts the cycle with the dialog's choices (what OK in the dialog does).
    void BeginVideoCycle(int count, int intervalSeconds, bool includeSelf);
    // One step: the window's cycle timer.
    void VideoCycleStep();
    void StopVideoCycle();

    // Test hook: runs instead of the modal cycle dialog; returns false for Cancel.
    std::function<bool(int& count, int& interval, bool& includeSelf)> m_chooseVideoCycle;

private:
    CMeetingMainDlg& m_window;
    VideoWatching& m_watching;
};
