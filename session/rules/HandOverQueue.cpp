/*
 * Carries closures to one receiver under a mutex and runs them with the lock released. Push sets
 * m_wakeAsked and Run clears it, so pushes in between share one wake-up. A process-wide counter
 * rises in Push and falls through Settle once an event has run or been dropped; AllIdle reads that
 * counter.
 */
#include "HandOverQueue.h"

#include <utility>

namespace {

// Events queued or running in every queue of the process, for waits in tests.
std::atomic<int> g_busyEverywhere{0};

} // namespace

HandOverQueue::HandOverQueue(std::function<void()> wake) : m_wake(std::move(wake)) {}

HandOverQueue::~HandOverQueue()
{
    Close();
}

bool HandOverQueue::Push(Event event)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_events.push_back(std::move(event));
        ++g_busyEverywhere;
        wake = !std::exchange(m_wakeAsked, true);
    }
    // The lock is released by now, so a wake that enters Run directly does not deadlock.
    if (wake && m_wake)
        m_wake();
    return true;
}

void HandOverQueue::Run(const std::function<bool()>& pause)
{
    std::unique_lock lock(m_mutex);
    // Cleared even when a nested call returns just below; otherwise later pushes would ask for no
    // further wake-up.
    m_wakeAsked = false;
    if (m_running)
        return;
    m_running = true;
    while (!m_closed && !m_events.empty()) {
        Event event = std::move(m_events.front());
        m_events.pop_front();
        lock.unlock();
        event();
        // Destroys the captures while unlocked and before the count drops, so AllIdle stays false
        // until they are gone.
        event = nullptr;
        const bool paused = pause && pause();
        lock.lock();
        Settle(1);
        if (paused && !m_events.empty()) {
            m_running = false;
            const bool wake = !std::exchange(m_wakeAsked, true);
            lock.unlock();
            if (wake && m_wake)
                m_wake();
            return;
        }
    }
    m_running = false;
}

void HandOverQueue::Close()
{
    std::deque<Event> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        dropped.swap(m_events);
        // An event already running has left m_events, so it is not counted here; Run settles it.
        Settle(static_cast<int>(dropped.size()));
    }
    // The dropped events' captures are released outside the lock.
}

bool HandOverQueue::AllIdle()
{
    return g_busyEverywhere.load() == 0;
}

void HandOverQueue::Settle(int count)
{
    g_busyEverywhere -= count;
}
