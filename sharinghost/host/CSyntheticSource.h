#pragma once

#include "SyntheticFrame.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

// Frames waiting to be played, one per capture cycle; shared between a test (or
// the default back-end) and the capture object on the capture thread.
class CSyntheticSource {
public:
    explicit CSyntheticSource(SyntheticFrame first);

    void Push(SyntheticFrame frame);
    // The next frame to show, or null when none waits.
    bool TakeNext(SyntheticFrame* out);
    const SyntheticFrame& First() const { return m_first; }
    // Waits until every pushed frame was taken; false after timeoutMs.
    bool WaitUntilPlayed(int timeoutMs);
    std::size_t Played() const;

private:
    SyntheticFrame m_first;
    mutable std::mutex m_mutex;
    std::condition_variable m_played;
    std::deque<SyntheticFrame> m_frames;
    std::size_t m_nPlayed = 0;
};
