/*
 * Gives each thread an id and a queue of its own behind free functions in the Windows style. The
 * calling thread's slot is thread_local and registers its queue when it makes it, so that
 * PostThreadMessage can find it by id from another thread; peeking, waiting and timers go straight
 * to the caller's own slot. The slot's destructor takes the queue out of the registry when the
 * thread ends.
 */
#include "ThreadMessage.h"

#include "CThreadQueue.h"
#include "ThreadRegistry.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<DWORD> g_nextThreadId {1};
std::atomic<DWORD (*)()> g_tickSource {nullptr};

// The calling thread's id and queue; the queue leaves the registry when the thread ends.
struct ThreadSlot {
    DWORD id = g_nextThreadId.fetch_add(1);
    std::shared_ptr<CThreadQueue> queue;

    ~ThreadSlot()
    {
        if (queue)
            ThreadRegistry::Instance().Remove(id);
    }

    CThreadQueue& Queue()
    {
        if (!queue) {
            queue = std::make_shared<CThreadQueue>();
            ThreadRegistry::Instance().Add(id, queue);
        }
        return *queue;
    }
};

ThreadSlot& Slot()
{
    thread_local ThreadSlot slot;
    return slot;
}

} // namespace

DWORD GetCurrentThreadId()
{
    return Slot().id;
}

void EnsureThreadQueue()
{
    Slot().Queue();
}

bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Find hands back a shared owner, so the queue stays alive through Post even if its thread
    // ends meanwhile; the message is then simply lost.
    const auto queue = ThreadRegistry::Instance().Find(threadId);
    if (!queue)
        return false;
    queue->Post(MSG {message, wParam, lParam, 0});
    return true;
}

void PostQuitMessage(int exitCode)
{
    Slot().Queue().PostQuit(exitCode);
}

bool PeekMessage(MSG* msg, bool remove)
{
    if (!msg)
        return false;
    return Slot().Queue().Peek(msg, remove);
}

int GetMessage(MSG* msg)
{
    if (!msg)
        return -1;
    CThreadQueue& queue = Slot().Queue();
    while (!queue.Peek(msg, true))
        queue.WaitUntil(CThreadQueue::Clock::time_point::max());
    return msg->message == WM_QUIT ? 0 : 1;
}

bool WaitMessage(DWORD timeoutMs)
{
    const auto deadline = timeoutMs == 0xFFFFFFFFu
        ? CThreadQueue::Clock::time_point::max()
        : CThreadQueue::Clock::now() + std::chrono::milliseconds(timeoutMs);
    return Slot().Queue().WaitUntil(deadline);
}

LRESULT DispatchMessage(const MSG* msg)
{
    // The timer's procedure travels in lParam; a WM_TIMER posted with lParam 0 has none and is
    // skipped.
    if (msg && msg->message == WM_TIMER && msg->lParam != 0)
        reinterpret_cast<TIMERPROC>(msg->lParam)(nullptr, WM_TIMER, msg->wParam, msg->time);
    return 0;
}

uintptr_t SetTimer(UINT periodMs, TIMERPROC procedure)
{
    return Slot().Queue().AddTimer(periodMs, procedure);
}

bool KillTimer(uintptr_t timerId)
{
    return Slot().Queue().RemoveTimer(timerId);
}

UINT RegisterWindowMessage(const char* name)
{
    if (!name || !*name)
        return 0;
    return ThreadRegistry::Instance().Register(name);
}

DWORD GetTickCount()
{
    if (const auto source = g_tickSource.load())
        return source();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days; differences
    // taken in DWORD still hold across one wrap.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetTickCountSource(DWORD (*source)())
{
    g_tickSource.store(source);
}
