// Linked into every executable of the ThreadSanitizer build (TESSALY_SANITIZE=thread,
// cmake/Helpers.cmake): QProcess (Qt 6.4) starts children with clone(CLONE_VM |
// CLONE_VFORK), and ThreadSanitizer's clone wrapper runs its fork hooks in the
// child on the parent's own memory, so the parent aborts with "CHECK failed
// ... !thr->slot" as soon as the child has run. ThreadSanitizer already turns
// vfork() into fork() for the same reason; this does the same for a
// vfork-style clone: without CLONE_VM the child works on a copy and the hooks
// hold. The parent still waits until the child has called exec or exited.
// QProcess reports a failed exec through a pipe, not through shared memory.
// Built without instrumentation; outside a ThreadSanitizer link it hands the
// call to the C library unchanged.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/types.h>

typedef int (*CloneFunction)(int (*)(void*), void*, int, void*, ...);

extern int __interceptor_clone(int (*fn)(void*), void* stack, int flags, void* arg, int* parentTid, void* tls,
                               pid_t* childTid) __attribute__((weak));

int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    int* parentTid = va_arg(rest, int*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    if (!__interceptor_clone) {
        CloneFunction next = (CloneFunction)dlsym(RTLD_NEXT, "clone");
        return next(fn, stack, flags, arg, parentTid, tls, childTid);
    }
    if ((flags & (CLONE_VM | CLONE_VFORK | CLONE_THREAD)) == (CLONE_VM | CLONE_VFORK))
        flags &= ~CLONE_VM;
    return __interceptor_clone(fn, stack, flags, arg, parentTid, tls, childTid);
}
