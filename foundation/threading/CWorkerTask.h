#pragma once

// One piece of work for a CWorkerThread, shared through CRefPtr.
class CWorkerTask {
public:
    virtual ~CWorkerTask() = default;

    // Does the work, on the worker thread.
    virtual void Run() = 0;
    // Called on the posting thread once the task is queued.
    virtual void OnQueued() {}
    // Called on the worker thread after Run.
    virtual void OnDone() {}
    // Called, instead of Run, when the task will never run because the worker
    // cannot run it: the post was refused (no thread, or the worker was
    // stopped), or the worker's thread ended by itself with the task queued.
    // A task whose poster waits for an answer answers here with a failure.
    // Not called for tasks that Stop or ClearTasks drop on the owner's order.
    virtual void OnAbandoned() {}
};
