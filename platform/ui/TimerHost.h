#pragma once
// Timers by id, as dialogs use them: SetTimer(id, ms) starts or restarts the
// timer with that id, KillTimer(id) stops it, and every period OnTimer(id) runs
// on the thread that started it (which needs an event loop).

#include <QTimer>

#include <map>
#include <memory>

class TimerHost
{
public:
    TimerHost() = default;
    virtual ~TimerHost();

    TimerHost(const TimerHost&) = delete;
    TimerHost& operator=(const TimerHost&) = delete;

    // False for a negative period. A period of 0 fires on every pass of the loop.
    bool SetTimer(int id, int milliseconds);
    // False when no timer with that id runs.
    bool KillTimer(int id);
    bool IsTimerRunning(int id) const;
    // The running timer's period; -1 when no timer with that id runs.
    int TimerPeriod(int id) const;

protected:
    virtual void OnTimer(int id) = 0;

private:
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};
