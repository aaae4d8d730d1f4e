// Linked into every executable of the ThreadSanitizer build (TESSALY_SANITIZE=thread,
// cmake/Helpers.cmake). Qt hands events and queued calls from one thread to another under
// its own locks and atomics, and Debian's Qt is not built with
// ThreadSanitizer, so the sanitizer sees none of that order: what a thread
// wrote before posting looks unordered with what the receiving thread reads
// when it handles the event, and a blocking queued call's results with the
// caller's reads after it returns. This tells the sanitizer about that order:
// - a thread that posts an event, invokes a queued call or emits a signal
//   through Qt's entry points (calls from outside QtCore bind here) releases
//   a hand-over key first; a blocking queued call acquires it on return;
// - every event a thread handles (Qt's event-notify callback) acquires the
//   key before it is delivered and releases it after.
// One key for every queue: Qt orders a thread's event handling after every
// post to that thread; this also orders it after posts to other threads,
// which can hide a race between threads that post to different ones.
//
// It also sets ignore_noninstrumented_modules: the C library calls that
// system libraries built without ThreadSanitizer make (Qt, GLib, FFmpeg,
// libcurl, X11: malloc and free, memcpy, file descriptors) record no memory
// accesses, since the order those libraries keep among their own threads is
// invisible; the synchronisation those calls do (mutexes, conditions,
// descriptors) still counts. Our own code's accesses are all checked.
//
// Built without instrumentation; without ThreadSanitizer or Qt it does
// nothing but pass the calls on.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdbool.h>
#include <stddef.h>

extern void __tsan_acquire(void* address) __attribute__((weak));
extern void __tsan_release(void* address) __attribute__((weak));

static char g_handOver;

const char* __tsan_default_options(void)
{
    return "ignore_noninstrumented_modules=1";
}

static void Release(void)
{
    if (__tsan_release)
        __tsan_release(&g_handOver);
}

static void Acquire(void)
{
    if (__tsan_acquire)
        __tsan_acquire(&g_handOver);
}

// Qt's own definition of a function this file stands in for.
static void* Next(void** cache, const char* name)
{
    void* next = __atomic_load_n(cache, __ATOMIC_ACQUIRE);
    if (!next) {
        next = dlsym(RTLD_NEXT, name);
        __atomic_store_n(cache, next, __ATOMIC_RELEASE);
    }
    return next;
}

#define POST_EVENT "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi"
#define INVOKE_METHOD "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv"
#define ACTIVATE_META "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv"
#define ACTIVATE_OFFSET "_ZN11QMetaObject8activateEP7QObjectiiPPv"
#define ACTIVATE_INDEX "_ZN11QMetaObject8activateEP7QObjectiPPv"
#define NOTIFY_INTERNAL "_ZN16QCoreApplication15notifyInternal2EP7QObjectP6QEvent"
#define REGISTER_CALLBACK "_ZN9QInternal16registerCallbackENS_8CallbackEPFbPPvE"

// QCoreApplication::postEvent(QObject*, QEvent*, int)
void PostEvent(void* receiver, void* event, int priority) __asm__(POST_EVENT);
void PostEvent(void* receiver, void* event, int priority)
{
    static void* cache;
    void (*next)(void*, void*, int) = Next(&cache, POST_EVENT);
    Release();
    next(receiver, event, priority);
}

// QMetaObject::invokeMethodImpl(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)
bool InvokeMethod(void* object, void* slot, int type, void* ret) __asm__(INVOKE_METHOD);
bool InvokeMethod(void* object, void* slot, int type, void* ret)
{
    static void* cache;
    bool (*next)(void*, void*, int, void*) = Next(&cache, INVOKE_METHOD);
    Release();
    const bool result = next(object, slot, type, ret);
    if (type == 3 /* Qt::BlockingQueuedConnection */)
        Acquire();
    return result;
}

// QMetaObject::activate(QObject*, const QMetaObject*, int, void**)
void ActivateMeta(void* sender, const void* meta, int index, void** argv) __asm__(ACTIVATE_META);
void ActivateMeta(void* sender, const void* meta, int index, void** argv)
{
    static void* cache;
    void (*next)(void*, const void*, int, void**) = Next(&cache, ACTIVATE_META);
    Release();
    next(sender, meta, index, argv);
}

// QMetaObject::activate(QObject*, int, int, void**)
void ActivateOffset(void* sender, int offset, int index, void** argv) __asm__(ACTIVATE_OFFSET);
void ActivateOffset(void* sender, int offset, int index, void** argv)
{
    static void* cache;
    void (*next)(void*, int, int, void**) = Next(&cache, ACTIVATE_OFFSET);
    Release();
    next(sender, offset, index, argv);
}

// QMetaObject::activate(QObject*, int, void**)
void ActivateIndex(void* sender, int index, void** argv) __asm__(ACTIVATE_INDEX);
void ActivateIndex(void* sender, int index, void** argv)
{
    static void* cache;
    void (*next)(void*, int, void**) = Next(&cache, ACTIVATE_INDEX);
    Release();
    next(sender, index, argv);
}

// The event this thread is delivering itself (below), which the callback lets
// through to Qt.
static __thread void* t_delivering;

// Qt's event-notify callback: { receiver, event, bool* result }. Delivers the
// event itself between an acquire and a release, and tells Qt it is done.
static bool OnEvent(void** data)
{
    static void* cache;
    bool (*notify)(void*, void*) = Next(&cache, NOTIFY_INTERNAL);
    if (!notify || data[1] == t_delivering)
        return false;
    void* const outer = t_delivering;
    t_delivering = data[1];
    Acquire();
    *(bool*)data[2] = notify(data[0], data[1]);
    Release();
    t_delivering = outer;
    return true;
}

__attribute__((constructor)) static void RegisterEventCallback(void)
{
    if (!__tsan_acquire)
        return;
    bool (*registerCallback)(int, bool (*)(void**)) = dlsym(RTLD_DEFAULT, REGISTER_CALLBACK);
    if (registerCallback)
        registerCallback(0 /* QInternal::EventNotifyCallback */, OnEvent);
}
