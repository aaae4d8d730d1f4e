#pragma once
// The attendee's side of a prize draw: the window a draw's start opens and
// the result shown in it. Every window opened stays on screen (and owned
// here) until the meeting window goes.

#include <memory>
#include <vector>

class CPrizeDlg;
class IMeetingCore;
class QWidget;
struct PrizeResult;

class PrizeDraw
{
public:
    PrizeDraw(IMeetingCore& core, QWidget& owner);
    ~PrizeDraw();
    PrizeDraw(const PrizeDraw&) = delete;
    PrizeDraw& operator=(const PrizeDraw&) = delete;

    // Opens a window, centred on the owner, unless a draw is open already.
    void Start();
    // Shows the result in the open window, which then stays with it; the
    // next start opens a new one. Without an open draw nothing happens.
    void ShowResult(const PrizeResult& result);

    // The window of the open draw; null when none is open.
    CPrizeDlg* Open() const { return m_pOpen; }
    // Every window opened, oldest first.
    const std::vector<std::unique_ptr<CPrizeDlg>>& Windows() const { return m_windows; }
    // Closes every window.
    void CloseAll();

private:
    IMeetingCore& m_core;
    QWidget& m_owner;
    CPrizeDlg* m_pOpen = nullptr;
    std::vector<std::unique_ptr<CPrizeDlg>> m_windows;
};
