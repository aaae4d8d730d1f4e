#pragma once
// A thread that runs queued work in order: stream events reach the program
// from here, so a call made inside a sink callback never waits for itself.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class EventQueue
{
public:
    EventQueue();
    ~EventQueue(); // runs what is queued, then ends the thread
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    void Post(std::function<void()> work);
    // Returns once everything posted before has run (at once on the queue's own thread).
    void Flush();
    bool OnQueueThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_work;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};
