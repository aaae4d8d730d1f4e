/*
 * Holds one thread's posted messages, quit request and timers behind one mutex, and lets the owner
 * sleep until one of them has something to give. Post and PostQuit change the state under the lock
 * and then wake the waiter. WaitUntil only reports that work exists; Peek picks it, and builds
 * WM_TIMER on the spot from a timer's due time.
 */
#include "CThreadQueue.h"

#include <algorithm>

void CThreadQueue::Post(const MSG& msg)
{
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(msg);
    }
    m_wake.notify_all();
}

void CThreadQueue::PostQuit(int exitCode)
{
    {
        std::lock_guard lock(m_mutex);
        m_bQuit = true;
        m_nExitCode = exitCode;
    }
    m_wake.notify_all();
}

bool CThreadQueue::Peek(MSG* msg, bool remove)
{
    const auto now = Clock::now();
    std::lock_guard lock(m_mutex);
    const DWORD tick = GetTickCount();
    if (!m_messages.empty()) {
        *msg = m_messages.front();
        // The time is that of peeking, not of posting, so a message peeked twice may carry two
        // different times.
        msg->time = tick;
        if (remove)
            m_messages.pop_front();
        return true;
    }
    // Like Windows: a quit request comes after everything posted, before timers.
    if (m_bQuit) {
        *msg = MSG {WM_QUIT, static_cast<WPARAM>(m_nExitCode), 0, tick};
        if (remove)
            m_bQuit = false;
        return true;
    }
    for (Timer& timer : m_timers) {
        if (timer.due <= now) {
            *msg = MSG {WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure), tick};
            // A late timer fires once, not once per missed period.
            if (remove)
                timer.due = now + timer.period;
            return true;
        }
    }
    return false;
}

bool CThreadQueue::HasWorkLocked(Clock::time_point now) const
{
    return !m_messages.empty() || m_bQuit
        || std::any_of(m_timers.begin(), m_timers.end(), [now](const Timer& t) { return t.due <= now; });
}

CThreadQueue::Clock::time_point CThreadQueue::NextDueLocked() const
{
    auto next = Clock::time_point::max();
    for (const Timer& timer : m_timers)
        next = std::min(next, timer.due);
    return next;
}

bool CThreadQueue::WaitUntil(Clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto now = Clock::now();
        if (HasWorkLocked(now))
            return true;
        if (now >= deadline)
            return false;
        // Sleeps to the nearer of the deadline and the next timer, then checks again, so a
        // spurious wake does no harm. With 500 ms left and a timer due in 40, it wakes after about
        // 40.
        m_wake.wait_until(lock, std::min(deadline, NextDueLocked()));
    }
}

uintptr_t CThreadQueue::AddTimer(UINT periodMs, TIMERPROC procedure)
{
    if (!procedure)
        return 0;
    std::lock_guard lock(m_mutex);
    // A period of 0 becomes 1 ms; otherwise the timer would be due again at every Peek.
    const auto period = std::chrono::milliseconds(std::max<UINT>(periodMs, 1));
    const uintptr_t id = m_nNextTimerId++;
    m_timers.push_back(Timer {id, period, Clock::now() + period, procedure});
    return id;
}

bool CThreadQueue::RemoveTimer(uintptr_t timerId)
{
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_timers.begin(), m_timers.end(), [timerId](const Timer& t) { return t.id == timerId; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}
