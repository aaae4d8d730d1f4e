#pragma once
// Thread messages between threads and libraries of one process, without windows.
//
// Every thread gets an id on first use; its queue is made on first use of a
// queue call (PeekMessage, GetMessage, WaitMessage, SetTimer, EnsureThreadQueue).
// PostThreadMessage fails for a thread that has no queue yet, so a thread that
// others post to makes its queue before it tells them its id. The registry lives
// in libThreadMsg.so, so every library of the process reaches the same threads.
// Windowless timers are not queued: a due timer yields WM_TIMER when the queue
// has nothing posted, and DispatchMessage calls its procedure.

#include <cstdint>

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using DWORD = uint32_t;

#define THREADMSG_EXPORT __attribute__((visibility("default")))

constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
// RegisterWindowMessage hands out ids from here on, as Windows does.
constexpr UINT kFirstRegisteredMessage = 0xC000;

struct MSG {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

// A windowless timer's procedure: window (always null), WM_TIMER, timer id, tick count.
using TIMERPROC = void (*)(void* window, UINT message, uintptr_t timerId, DWORD time);

THREADMSG_EXPORT DWORD GetCurrentThreadId();
THREADMSG_EXPORT void EnsureThreadQueue();
// False when the thread has no queue (never made one, or ended).
THREADMSG_EXPORT bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
THREADMSG_EXPORT void PostQuitMessage(int exitCode);
// True and the message when one is there; remove takes it from the queue.
THREADMSG_EXPORT bool PeekMessage(MSG* msg, bool remove);
// Blocks until a message is there; 0 for WM_QUIT, 1 for any other message.
THREADMSG_EXPORT int GetMessage(MSG* msg);
// Blocks until a message is there or timeoutMs passed; true when one is there.
THREADMSG_EXPORT bool WaitMessage(DWORD timeoutMs = 0xFFFFFFFFu);
// Calls the timer procedure of a WM_TIMER; 0.
THREADMSG_EXPORT LRESULT DispatchMessage(const MSG* msg);
// A timer of the calling thread; the new timer id (never 0), 0 for a null procedure.
THREADMSG_EXPORT uintptr_t SetTimer(UINT periodMs, TIMERPROC procedure);
THREADMSG_EXPORT bool KillTimer(uintptr_t timerId);
// The same name gives the same id for the life of the process; 0 for an empty name.
THREADMSG_EXPORT UINT RegisterWindowMessage(const char* name);

// Milliseconds of a monotonic clock; tests may replace the source (null restores it).
THREADMSG_EXPORT DWORD GetTickCount();
THREADMSG_EXPORT void SetTickCountSource(DWORD (*source)());
