#pragma once
// What the speaker played, frame by frame, for the microphone's echo
// canceller: the playout thread adds, the capture thread takes. Bounded, so
// a microphone that is off lets nothing pile up. Any thread.

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class EchoReference
{
public:
    static constexpr size_t kMaxFrames = 10;

    void Add(const int16_t* frame);
    // The oldest played frame not yet taken; false when none is waiting.
    bool Take(int16_t* frame);

private:
    std::mutex m_mutex;
    std::deque<std::vector<int16_t>> m_frames;
};
