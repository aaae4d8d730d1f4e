#pragma once
// A clock the test turns: each wait of the animation thread is recorded with
// the frame index it holds, and lasts until the test lets it pass (Elapse) or
// the animator stops. Nothing sleeps for a frame's delay.

#include "AnimationClock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class FakeAnimationClock final : public AnimationClock
{
public:
    bool Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, std::chrono::milliseconds delay,
              const std::function<bool()>& stopped) override;

    // Waits (up to `limit`) until the thread has begun its n-th wait.
    bool WaitForRequests(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Lets the oldest pending wait pass.
    void Elapse();
    std::vector<std::chrono::milliseconds> Requests() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::chrono::milliseconds> m_requests;
    size_t m_granted = 0;
};
