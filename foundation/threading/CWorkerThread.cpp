/*
 * Runs posted tasks one at a time on a single thread and settles what becomes of those it cannot
 * run. PostTask appends under m_taskLock and sets m_workEvent; Run, called from ThreadMain, wakes
 * on that event and takes tasks off with PopTask, running them with the lock free. Changes of
 * m_state happen under the same lock, so a post is either in the queue before the worker closes or
 * refused. Stop drops the queue quietly, while a thread that ends by itself passes it to
 * AbandonQueue.
 */
#include "CWorkerThread.h"

#include "CSectionLock.h"

#include <system_error>

CWorkerThread::~CWorkerThread() { Shutdown(); }

int CWorkerThread::Start() {
    {
        CSectionLock lock(&m_taskLock);
        std::lock_guard threadLock(m_threadLock);
        if (m_state != State::Idle || m_thread.joinable()) return 0;
        m_state = State::Starting;
        try {
            m_thread = std::thread(&CWorkerThread::ThreadMain, this);
        } catch (const std::system_error&) {
            // No thread: the worker refuses every post from now on.
            m_state = State::Ended;
            return 0;
        }
    }
    m_startedEvent.Wait();
    // ThreadMain settles the state before it sets m_startedEvent. Stopping counts as started:
    // another thread may have called Stop by now.
    return m_state == State::Running || m_state == State::Stopping ? 1 : 0;
}

void CWorkerThread::ThreadMain() {
    if (!OnThreadStart()) {
        {
            CSectionLock lock(&m_taskLock);
            m_state = State::Ended;
        }
        m_exitCode = kExitStartFailed;
        m_startedEvent.Set();
        AbandonQueue();
        return;
    }
    {
        CSectionLock lock(&m_taskLock);
        // A Stop during OnThreadStart has already made this Stopping; overwriting that would let
        // posts in again.
        if (m_state == State::Starting) m_state = State::Running;
    }
    m_startedEvent.Set();
    const int exitCode = Run();
    OnThreadEnd();
    {
        CSectionLock lock(&m_taskLock);
        // Closed before AbandonQueue takes the list, so no later post lands in a queue nobody
        // reads.
        m_state = State::Ended;
    }
    // A body that ended without being stopped leaves tasks nobody will run.
    AbandonQueue();
    m_exitCode = exitCode;
}

int CWorkerThread::Run() {
    while (WaitForWork()) RunQueuedTasks();
    return kExitStopped;
}

bool CWorkerThread::WaitForWork() {
    m_workEvent.Wait();
    return !m_stop;
}

void CWorkerThread::RunQueuedTasks() {
    // The automatic event keeps one Set however many posts came, so one wake must drain the queue.
    while (!m_stop) {
        CRefPtr<CWorkerTask> task = PopTask();
        if (!task) return;
        task->Run();
        task->OnDone();
    }
}

HRESULT CWorkerThread::PostTask(CRefPtr<CWorkerTask> task) {
    if (!task) return E_FAIL;
    bool queued = false;
    {
        CSectionLock lock(&m_taskLock);
        if (m_state == State::Running || m_state == State::Starting) {
            m_tasks.push_back(task);
            queued = true;
        }
    }
    if (!queued) {
        task->OnAbandoned();
        return E_FAIL;
    }
    m_workEvent.Set();
    // The worker may have finished the task already; the reference held here keeps it alive.
    task->OnQueued();
    return S_OK;
}

CRefPtr<CWorkerTask> CWorkerThread::PopTask() {
    CSectionLock lock(&m_taskLock);
    if (m_tasks.empty()) return CRefPtr<CWorkerTask>();
    CRefPtr<CWorkerTask> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    return task;
}

void CWorkerThread::ClearTasks() {
    std::list<CRefPtr<CWorkerTask>> dropped;
    {
        CSectionLock lock(&m_taskLock);
        dropped.swap(m_tasks);
    }
    // Freed outside the lock: a task's destructor may post or take locks.
}

void CWorkerThread::AbandonQueue() {
    std::list<CRefPtr<CWorkerTask>> abandoned;
    {
        CSectionLock lock(&m_taskLock);
        abandoned.swap(m_tasks);
    }
    for (auto& task : abandoned) task->OnAbandoned();
}

void CWorkerThread::Stop() {
    {
        CSectionLock lock(&m_taskLock);
        if (m_state == State::Running || m_state == State::Starting) m_state = State::Stopping;
    }
    ClearTasks();
    // Set before the event, or the thread could wake, miss the stop and wait again.
    m_stop = true;
    m_workEvent.Set();
}

void CWorkerThread::Join() {
    std::thread thread;
    {
        std::lock_guard threadLock(m_threadLock);
        thread.swap(m_thread);
    }
    if (!thread.joinable()) return;
    // A thread cannot wait for itself (a task that ends its own worker): let
    // it finish on its own.
    if (thread.get_id() == std::this_thread::get_id()) thread.detach();
    else thread.join();
}

void CWorkerThread::Shutdown() {
    Stop();
    Join();
}
