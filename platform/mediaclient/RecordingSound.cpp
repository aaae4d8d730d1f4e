/*
 * Sums the meeting's played sound and the own microphone, frame by frame, out of two jitter
 * buffers that one mutex guards.
 */
#include "RecordingSound.h"

#include "AudioFormat.h"

#include <algorithm>

void RecordingSound::Start()
{
    std::lock_guard lock(m_mutex);
    m_on = true;
    // Fresh buffers, so that sound left from an earlier recording cannot open the next one.
    m_played = JitterBuffer();
    m_own = JitterBuffer();
}

void RecordingSound::Stop()
{
    std::lock_guard lock(m_mutex);
    m_on = false;
    m_played = JitterBuffer();
    m_own = JitterBuffer();
}

bool RecordingSound::IsOn()
{
    std::lock_guard lock(m_mutex);
    return m_on;
}

void RecordingSound::AddPlayed(const int16_t* frame)
{
    std::lock_guard lock(m_mutex);
    if (m_on) m_played.Push(frame, AudioFormat::kFrameSamples);
}

void RecordingSound::AddOwn(const int16_t* frame)
{
    std::lock_guard lock(m_mutex);
    if (m_on) m_own.Push(frame, AudioFormat::kFrameSamples);
}

void RecordingSound::Take(int16_t* frame)
{
    int16_t played[AudioFormat::kFrameSamples];
    int16_t own[AudioFormat::kFrameSamples];
    {
        std::lock_guard lock(m_mutex);
        m_played.Pull(played, AudioFormat::kFrameSamples);
        m_own.Pull(own, AudioFormat::kFrameSamples);
    }
    // Added as int and clamped: 30000 + 10000 gives 32767, where a plain int16_t would wrap round
    // to -25536.
    for (int i = 0; i < AudioFormat::kFrameSamples; ++i)
        frame[i] = int16_t(std::clamp(int(played[i]) + int(own[i]), -32768, 32767));
}
