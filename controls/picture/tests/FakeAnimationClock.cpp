/*
 * Replaces elapsed time with a count of grants. Wait records its delay, takes a ticket and polls
 * until the grants reach that ticket or the animator stops. The test's thread watches the requests
 * and adds grants, with m_mutex guarding both.
 */
#include "FakeAnimationClock.h"

bool FakeAnimationClock::Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                              std::chrono::milliseconds delay, const std::function<bool()>& stopped)
{
    size_t ticket = 0;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_requests.push_back(delay);
        // The ticket is the request's one-based number, so the second wait passes once m_granted
        // is 2.
        ticket = m_requests.size();
    }
    m_changed.notify_all();
    for (;;) {
        if (stopped())
            return true;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (m_granted >= ticket)
                return false;
        }
        // The animator's own condition carries a stop; a grant is seen at the
        // next look, a millisecond later at most.
        wake.wait_for(lock, std::chrono::milliseconds(1));
    }
}

bool FakeAnimationClock::WaitForRequests(size_t n, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> guard(m_mutex);
    return m_changed.wait_for(guard, limit, [&] { return m_requests.size() >= n; });
}

void FakeAnimationClock::Elapse()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // A grant given before its wait begins is kept, and that wait passes at its first look.
    ++m_granted;
}

std::vector<std::chrono::milliseconds> FakeAnimationClock::Requests() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_requests;
}
