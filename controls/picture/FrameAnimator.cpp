/*
 * Runs one thread that steps a frame index round a list of delays and holds each frame through the
 * clock. Start launches it; SetPaused and Stop change flags under the shared lock and then wake
 * it.
 */
#include "FrameAnimator.h"

#include <system_error>

FrameAnimator::FrameAnimator(std::vector<int> delays, AnimationClock& clock)
    : m_delays(std::move(delays)), m_clock(clock)
{
}

FrameAnimator::~FrameAnimator()
{
    Stop();
}

bool FrameAnimator::Start()
{
    if (m_thread.joinable() || m_delays.size() < 2)
        return m_thread.joinable();
    // std::thread reports a failed creation by throwing; the control reports
    // it as S_FALSE instead.
    try {
        m_thread = std::thread(&FrameAnimator::Run, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void FrameAnimator::SetPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = !paused;
    }
    m_wake.notify_all();
}

unsigned FrameAnimator::FrameIndex() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_index;
}

void FrameAnimator::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = true;
        m_stop = true;
    }
    m_wake.notify_all();
    // Joined after the lock is released, since Run needs the lock to see the flag and return.
    if (m_thread.joinable())
        m_thread.join();
}

void FrameAnimator::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    const auto stopped = [this] { return m_stop; };
    for (;;) {
        m_wake.wait(lock, [this] { return m_running || m_stop; });
        if (m_stop)
            return;
        // The index moves before the wait, so the first wait holds frame 1; with three frames,
        // index 2 wraps to (2 + 1) % 3 = 0.
        m_index = (m_index + 1) % m_delays.size();
        const std::chrono::milliseconds delay(m_delays[m_index] * 10);
        if (m_clock.Wait(lock, m_wake, delay, stopped))
            return;
    }
}
