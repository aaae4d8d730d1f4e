/*
 * A mutex-guarded queue that passes frames from the threads that push them to the one that takes
 * them, and lets a caller block until the queue has drained.
 */
#include "CSyntheticSource.h"

#include <chrono>

CSyntheticSource::CSyntheticSource(SyntheticFrame first)
    : m_first(std::move(first))
{
}

void CSyntheticSource::Push(SyntheticFrame frame)
{
    std::lock_guard lock(m_mutex);
    m_frames.push_back(std::move(frame));
}

bool CSyntheticSource::TakeNext(SyntheticFrame* out)
{
    std::lock_guard lock(m_mutex);
    if (m_frames.empty())
        return false;
    *out = std::move(m_frames.front());
    m_frames.pop_front();
    ++m_nPlayed;
    m_played.notify_all();
    return true;
}

bool CSyntheticSource::WaitUntilPlayed(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // The predicate is tested before any sleep, so an already empty queue returns true at once.
    return m_played.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_frames.empty(); });
}

std::size_t CSyntheticSource::Played() const
{
    std::lock_guard lock(m_mutex);
    return m_nPlayed;
}
