#include "LoopPriority.h"

#include <cerrno>
#include <cstdint>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The kernel's sched_attr (its first version), which glibc does not declare.
struct SchedulingAttributes {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime; // a normal thread's turn, in nanoseconds
    uint64_t deadline;
    uint64_t period;
};

// Shorter than a normal thread's (3 ms on 8 cores), so that the loop takes
// the core when it wakes; long enough for its longest piece of work (the
// filing of an upload, under 1 ms). With the kernel's shortest, 0.1 ms, the
// loop lost its core in the middle of that work whenever another thread was
// waiting there, at its next system call, for that thread's whole turn.
constexpr uint64_t kShortTurnNs = 1000 * 1000;
// Threads the loop starts get the kernel's own turns, not its short ones.
constexpr uint64_t kResetOnFork = 0x01;

thread_local bool t_lowered = false;

} // namespace

void LoopPriority::TakeShortTurns()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    if (errno != 0)
        return;
    SchedulingAttributes attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.flags = kResetOnFork;
    attributes.nice = nice;
    attributes.runtime = kShortTurnNs;
    // Older kernels keep their own turn for a normal thread; nothing else changes.
    ::syscall(SYS_sched_setattr, 0, &attributes, 0);
}

void LoopPriority::LowerThisThread()
{
    const sched_param none{};
    ::sched_setscheduler(0, SCHED_BATCH, &none);
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    t_lowered = true;
}

void LoopPriority::GiveWay()
{
    if (t_lowered)
        ::sched_yield();
}
