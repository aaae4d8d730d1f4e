#pragma once
// Events of another thread, run on the receiver's thread in the order they
// came. The sending thread only queues and goes on; the first event into an
// empty queue asks for one wake-up, and that one wake-up runs everything
// waiting by then, so a burst costs one wake of the receiver, not one each.
//
// An event runs alone: when one runs a nested event loop and the wake-up comes
// again, the nested call does nothing and the outer one goes on in order.
// After Close nothing more runs and nothing more is taken.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class HandOverQueue
{
public:
    using Event = std::function<void()>;

    // `wake` asks the receiver's thread to call Run once; it is called from
    // the sending thread, never while the queue's lock is held.
    explicit HandOverQueue(std::function<void()> wake);
    ~HandOverQueue();
    HandOverQueue(const HandOverQueue&) = delete;
    HandOverQueue& operator=(const HandOverQueue&) = delete;

    // Any thread. False (the event dropped) once closed.
    bool Push(Event event);

    // The receiver's thread: runs the waiting events in order, also those that
    // come meanwhile. After an event, `pause` true ends this run early and
    // asks for another wake-up, so work the event posted to the receiver's
    // thread runs before the next event.
    void Run(const std::function<bool()>& pause = {});

    // Drops what waits; later pushes are refused.
    void Close();

    // Nothing waits or runs in any queue of the process.
    static bool AllIdle();

private:
    void Settle(int count);

    std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::deque<Event> m_events;
    bool m_closed = false;
    bool m_wakeAsked = false;
    bool m_running = false;
};
