#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// An event in the Windows sense: Set wakes waiters. A manual-reset event stays
// set until Reset; an automatic one lets exactly one wait through per Set and
// resets itself, and a Set with nobody waiting is kept for the next wait.
class CSyncEvent {
public:
    explicit CSyncEvent(bool manualReset) : m_manualReset(manualReset) {}
    CSyncEvent(const CSyncEvent&) = delete;
    CSyncEvent& operator=(const CSyncEvent&) = delete;

    void Set();
    void Reset();
    void Wait();
    // False when the time ran out before the event was set.
    bool Wait(std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
    const bool m_manualReset;
};
