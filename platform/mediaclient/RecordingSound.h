#pragma once
// The meeting's sound for a local recording: the playout thread adds what it
// mixed from the others (before the volume, so turning the speaker down or
// off does not take the meeting out of the recording), the microphone's
// thread what it sends on air; the recording's own thread takes both summed,
// one 20 ms frame at a time. Each side passes a jitter buffer, as the threads
// tick apart. Nothing is kept while no recording takes it. Any thread.

#include "JitterBuffer.h"

#include <cstdint>
#include <mutex>

class RecordingSound
{
public:
    void Start();
    void Stop();
    bool IsOn();
    void AddPlayed(const int16_t* frame);
    void AddOwn(const int16_t* frame);
    // One frame, silent where neither side has anything.
    void Take(int16_t* frame);

private:
    std::mutex m_mutex;
    bool m_on = false;
    JitterBuffer m_played;
    JitterBuffer m_own;
};
