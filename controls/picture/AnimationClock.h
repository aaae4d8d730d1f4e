#pragma once
// How the animation thread waits out a frame's delay. The real clock waits on
// the thread's condition; a test's clock decides itself when the delay has
// passed, so the frame schedule is checked without sleeping.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class AnimationClock
{
public:
    virtual ~AnimationClock() = default;
    // Waits for `delay` or until `stopped()` holds (checked with `lock` held,
    // after every wake of `wake`). True when stopped, false when the delay passed.
    virtual bool Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                      std::chrono::milliseconds delay, const std::function<bool()>& stopped) = 0;
};

class SteadyAnimationClock final : public AnimationClock
{
public:
    static SteadyAnimationClock& Instance();
    bool Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, std::chrono::milliseconds delay,
              const std::function<bool()>& stopped) override;
};
