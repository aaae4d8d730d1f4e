#pragma once

#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Work that would hold up meetingd's event loop (a password's key
// derivation, an upload's parsing and writing) runs on a few threads of its
// own; its result comes back to the loop, where the database and the
// connections live. The work sees only what it was given: no database, no
// socket. Bounded: while `threads` pieces run and `maxWaiting` wait, Start
// refuses, and the caller answers busy instead of queueing without limit.
// Results come back in the order the work ends (with one thread, the order
// it was started).
class WorkerPool {
public:
    WorkerPool(int threads, int maxWaiting);
    // Drops the waiting work and waits for the running; their results are not delivered.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `work()` on a worker, then `done(result)` on the thread that
    // called Start (it must run an event loop). False, and nothing runs,
    // when the pool is full.
    template <typename Work, typename Done>
    bool Start(Work work, Done done)
    {
        using Result = std::invoke_result_t<Work&>;
        auto result = std::make_shared<std::optional<Result>>();
        return StartErased([work = std::move(work), result]() mutable { result->emplace(work()); },
            [done = std::move(done), result]() mutable { done(std::move(**result)); });
    }
    // Work started and not yet handed back (running or waiting).
    int Pending() const { return int(m_finishers.size()); }
    int Capacity() const { return m_capacity; }

private:
    bool StartErased(std::function<void()> work, std::function<void()> finish);
    void Finish(quint64 job);

    // Lives on the starting thread: results are delivered to it, and the
    // ones still on their way go with it.
    QObject m_context;
    QThreadPool m_pool;
    // Kept on the starting thread only; a worker never touches a finisher.
    QHash<quint64, std::function<void()>> m_finishers;
    quint64 m_lastJob = 0;
    int m_capacity;
};
