/*
 * Waits out a frame's delay on the caller's own lock and condition, through one clock object
 * shared by the whole program.
 */
#include "AnimationClock.h"

SteadyAnimationClock& SteadyAnimationClock::Instance()
{
    static SteadyAnimationClock clock;
    return clock;
}

bool SteadyAnimationClock::Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                                std::chrono::milliseconds delay, const std::function<bool()>& stopped)
{
    // Returns what `stopped` says at the end, so a stop that coincides with the timeout still
    // counts as stopped.
    return wake.wait_for(lock, delay, stopped);
}
