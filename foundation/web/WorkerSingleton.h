#pragma once
// The one process-wide instance of a worker, made on first use and deleted
// (its thread stopped and joined) by Destroy.

#include <mutex>

template <typename Worker>
class WorkerSingleton
{
public:
    static Worker* Get()
    {
        std::lock_guard lock(s_lock);
        if (s_instance == nullptr)
            s_instance = new Worker;
        return s_instance;
    }

    static void Destroy()
    {
        Worker* instance = nullptr;
        {
            std::lock_guard lock(s_lock);
            std::swap(instance, s_instance);
        }
        // Outside the lock: the worker may finish a task that asks for it.
        delete instance;
    }

private:
    static inline std::mutex s_lock;
    static inline Worker* s_instance = nullptr;
};
