/*
 * Hands posted functions to one worker thread through a queue under one mutex, with m_wake
 * signalling new work or the stop and m_idle signalling an empty queue.
 */
#include "EventQueue.h"

EventQueue::EventQueue() : m_thread([this] { Run(); }) {}

EventQueue::~EventQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void EventQueue::Post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_all();
}

void EventQueue::Flush()
{
    if (OnQueueThread()) return;
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_work.empty() && !m_running; });
}

void EventQueue::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
        if (m_work.empty()) return; // stopping, and nothing left
        std::function<void()> work = std::move(m_work.front());
        m_work.pop_front();
        m_running = true;
        // The mutex is released while work runs, so work can call Post; m_running keeps Flush
        // waiting until the popped item has finished.
        lock.unlock();
        work();
        lock.lock();
        m_running = false;
        if (m_work.empty()) m_idle.notify_all();
    }
}
