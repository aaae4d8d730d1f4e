/*
 * Passes played frames between threads through a bounded queue. When it is full the oldest frame
 * goes, so Take finds the ten latest at most.
 */
#include "EchoReference.h"

#include "AudioFormat.h"

#include <algorithm>

void EchoReference::Add(const int16_t* frame)
{
    std::lock_guard lock(m_mutex);
    m_frames.emplace_back(frame, frame + AudioFormat::kFrameSamples);
    while (m_frames.size() > kMaxFrames) m_frames.pop_front();
}

bool EchoReference::Take(int16_t* frame)
{
    std::lock_guard lock(m_mutex);
    if (m_frames.empty()) return false;
    std::copy(m_frames.front().begin(), m_frames.front().end(), frame);
    m_frames.pop_front();
    return true;
}
