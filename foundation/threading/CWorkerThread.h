#pragma once

#include "CCritSection.h"
#include "CRefPtr.h"
#include "CSyncEvent.h"
#include "CWorkerTask.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

#ifndef TESSALY_HRESULT_DEFINED
#define TESSALY_HRESULT_DEFINED
typedef int32_t HRESULT;
#endif
#ifndef S_OK
#define S_OK ((HRESULT)0)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005)
#endif

// A worker owns one thread and a first-in, first-out queue of tasks: any
// thread may post, the worker thread runs the tasks one at a time in posting
// order.
//
// A derived worker:
// - calls Start() as the last step of its (most derived) constructor;
// - may override OnThreadStart to create per-thread state on the worker
//   thread (a libcurl handle); returning false ends the thread at once, and
//   Start then returns 0. Start waits for it, so it must not wait for the
//   thread that calls Start;
// - may override OnThreadEnd to free that state, on the worker thread, after
//   the last task;
// - calls Shutdown() first thing in its destructor: this base is destroyed
//   after the derived members, too late for a task still running on them.
//
// Nothing posted is silently dropped: a worker without a running thread, or
// one that was told to stop, refuses posts with E_FAIL, and a task that will
// never run hears so through CWorkerTask::OnAbandoned. Only Stop and
// ClearTasks drop queued tasks quietly, as their caller asked.
class CWorkerThread {
public:
    // Exit codes of the thread.
    static constexpr int kExitStopped = 0;
    static constexpr int kExitStartFailed = 2;

    CWorkerThread() = default;
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts the thread and waits for OnThreadStart. 1 when the thread runs
    // and takes tasks; 0 when it already existed, could not be created, or
    // its start failed.
    int Start();

    // Queues a task; S_OK, or E_FAIL (after OnAbandoned) when the worker
    // takes no tasks. OnQueued runs on the posting thread after queuing.
    HRESULT PostTask(CRefPtr<CWorkerTask> task);

    // The front task, taken off the queue; empty when there is none. Never blocks.
    CRefPtr<CWorkerTask> PopTask();

    // Drops every queued task without running it.
    void ClearTasks();

    // Ends the worker: queued tasks are dropped, the task in hand finishes,
    // then the thread ends with kExitStopped. Later posts are refused.
    void Stop();

    // Whether the worker takes tasks: its thread runs and was not stopped.
    bool IsRunning() const { return m_state == State::Running; }

    // Waits for the thread to end. Safe from any number of threads; from the
    // worker thread itself it returns at once.
    void Join();

    // Stop and Join.
    void Shutdown();

    // The thread's exit code once it has ended, -1 before.
    int ExitCode() const { return m_exitCode; }

protected:
    // The thread body: waits for work and runs the queued tasks until
    // stopped. A derived body uses WaitForWork and RunQueuedTasks.
    virtual int Run();
    virtual bool OnThreadStart() { return true; }
    virtual void OnThreadEnd() {}

    // Waits for a post or a stop; false when stopped.
    bool WaitForWork();
    // Runs queued tasks until the queue is empty.
    void RunQueuedTasks();

private:
    enum class State { Idle, Starting, Running, Stopping, Ended };

    void ThreadMain();
    // Takes the queue out and tells every task that it will never run.
    void AbandonQueue();

    std::mutex m_threadLock;  // guards m_thread between Start and Join
    std::thread m_thread;
    CSyncEvent m_workEvent{false};
    CSyncEvent m_startedEvent{true};
    std::atomic<bool> m_stop{false};
    std::atomic<State> m_state{State::Idle};
    std::atomic<int> m_exitCode{-1};
    CCritSection m_taskLock;  // guards the list and the state changes
    std::list<CRefPtr<CWorkerTask>> m_tasks;
};
