#include "TimerHost.h"

TimerHost::~TimerHost() = default;

bool TimerHost::SetTimer(int id, int milliseconds)
{
    if (milliseconds < 0)
        return false;
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id] { OnTimer(id); });
    }
    // A second SetTimer with the same id replaces the period and restarts, as Windows does.
    timer->start(milliseconds);
    return true;
}

bool TimerHost::KillTimer(int id)
{
    // The timer object stays for a later SetTimer: a handler may kill its own
    // timer while that QTimer is still emitting.
    auto found = m_timers.find(id);
    if (found == m_timers.end() || !found->second->isActive())
        return false;
    found->second->stop();
    return true;
}

bool TimerHost::IsTimerRunning(int id) const
{
    auto found = m_timers.find(id);
    return found != m_timers.end() && found->second->isActive();
}

int TimerHost::TimerPeriod(int id) const
{
    auto found = m_timers.find(id);
    return found != m_timers.end() && found->second->isActive() ? found->second->interval() : -1;
}
