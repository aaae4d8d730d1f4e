#pragma once
// The thread of one animated picture: it advances the frame index and holds
// each frame for its own delay, until stopped. It never draws; the container
// asks for a repaint and the drawing reads the current index.
//
// The index, the run flag (clear while paused) and the stop flag share one
// lock, so drawing reads a whole index and a stop wakes the thread whether it
// waits for the run flag or out a delay.

#include "AnimationClock.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class FrameAnimator
{
public:
    // `delays` in hundredths of a second, one per frame (at least two frames).
    FrameAnimator(std::vector<int> delays, AnimationClock& clock = SteadyAnimationClock::Instance());
    ~FrameAnimator();
    FrameAnimator(const FrameAnimator&) = delete;
    FrameAnimator& operator=(const FrameAnimator&) = delete;

    // False when the thread cannot be made.
    bool Start();
    // Paused, the thread stops before its next frame.
    void SetPaused(bool paused);
    unsigned FrameIndex() const;
    // Ends the thread (a paused one too, at once) and waits for it.
    void Stop();

private:
    void Run();

    const std::vector<int> m_delays;
    AnimationClock& m_clock;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_running = true;
    bool m_stop = false;
    unsigned m_index = 0;
    std::thread m_thread;
};
