#pragma once
// Counts the live objects and factory locks of one server library, for
// DllCanUnloadNow. Every server links its own copy (the layer is built with
// hidden symbols), so the count is per library.

#include <atomic>

class ComServerLocks
{
public:
    static void Lock() { Count().fetch_add(1); }
    static void Unlock() { Count().fetch_sub(1); }
    static bool CanUnload() { return Count().load() == 0; }

private:
    static std::atomic<long>& Count()
    {
        static std::atomic<long> count{0};
        return count;
    }
};
