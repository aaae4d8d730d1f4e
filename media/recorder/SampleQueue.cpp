/*
 * Passes samples between threads in arrival order. Each method holds the lock for its whole body,
 * so an empty check and the access that follows it see the same queue.
 */
#include "SampleQueue.h"

void SampleQueue::Append(RecordSample sample)
{
    std::lock_guard lock(m_lock);
    m_samples.push_back(std::move(sample));
}

std::optional<RecordSample> SampleQueue::Pop()
{
    std::lock_guard lock(m_lock);
    if (m_samples.empty())
        return std::nullopt;
    RecordSample sample = std::move(m_samples.front());
    m_samples.pop_front();
    return sample;
}

bool SampleQueue::FrontTime(uint64_t& time) const
{
    std::lock_guard lock(m_lock);
    if (m_samples.empty())
        return false;
    time = m_samples.front().time;
    return true;
}

bool SampleQueue::RetimeNewestWhenFull(size_t limit, uint64_t time)
{
    std::lock_guard lock(m_lock);
    // With a limit of 0 the size test alone would let back() run on an empty deque, so emptiness
    // is tested too.
    if (m_samples.size() < limit || m_samples.empty())
        return false;
    m_samples.back().time = time;
    return true;
}

size_t SampleQueue::Size() const
{
    std::lock_guard lock(m_lock);
    return m_samples.size();
}

size_t SampleQueue::DropAll()
{
    std::lock_guard lock(m_lock);
    const size_t dropped = m_samples.size();
    m_samples.clear();
    return dropped;
}
