#pragma once

#include "ThreadMessage.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

// One thread's message queue and its windowless timers. Posting may come from
// any thread; taking and the timers belong to the owning thread.
class CThreadQueue {
public:
    using Clock = std::chrono::steady_clock;

    void Post(const MSG& msg);
    void PostQuit(int exitCode);
    bool Peek(MSG* msg, bool remove);
    // Waits until Peek would find something or the deadline passes.
    bool WaitUntil(Clock::time_point deadline);

    uintptr_t AddTimer(UINT periodMs, TIMERPROC procedure);
    bool RemoveTimer(uintptr_t timerId);

private:
    struct Timer {
        uintptr_t id;
        Clock::duration period;
        Clock::time_point due;
        TIMERPROC procedure;
    };

    bool HasWorkLocked(Clock::time_point now) const;
    Clock::time_point NextDueLocked() const;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<MSG> m_messages;
    bool m_bQuit = false;
    int m_nExitCode = 0;
    std::vector<Timer> m_timers;
    uintptr_t m_nNextTimerId = 1;
};
