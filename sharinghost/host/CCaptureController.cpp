/*
 * Runs screen capture on a thread of its own, turning queued messages, a refresh flag and a period
 * into cycles of one capture object. SetParams takes the state from 0 to 1 and StartCapture from 1
 * to 2; nothing leads back, so another share needs Destroy and a new Instance. The thread creates
 * the object, waits for the first full refresh, then alternates between draining messages and
 * running cycles until told to quit. m_captureMutex keeps calls from other threads out of a
 * running cycle.
 */
#include "CCaptureController.h"

#include "CaptureMessages.h"
#include "DebugLog.h"

#include <algorithm>
#include <chrono>

namespace {

std::mutex g_controllerMutex;
CCaptureController* g_controller = nullptr;
std::atomic<ICaptureBackend*> g_backend {nullptr};
std::atomic<void (*)()> g_cycleHook {nullptr};
std::atomic<bool (*)()> g_waitingCheck {nullptr};

const UINT g_changeRectMessage = RegisterWindowMessage(kChangeRectMessageName);
const UINT g_mouseMessage = RegisterWindowMessage(kMouseMessageName);
// Waiting for the first full refresh is polled at this step.
constexpr DWORD kFirstRefreshPollMs = 100;

} // namespace

CCaptureController* CCaptureController::Instance()
{
    std::lock_guard lock(g_controllerMutex);
    if (!g_controller)
        g_controller = new CCaptureController;
    return g_controller;
}

CCaptureController* CCaptureController::Existing()
{
    std::lock_guard lock(g_controllerMutex);
    return g_controller;
}

void CCaptureController::SetBackend(ICaptureBackend* backend)
{
    g_backend = backend;
}

ICaptureBackend& CCaptureController::Backend()
{
    // Loaded once, so the null test and the dereference see the same pointer even if SetBackend
    // runs in between.
    ICaptureBackend* backend = g_backend.load();
    return backend ? *backend : DefaultCaptureBackend();
}

CCaptureController::~CCaptureController() = default;

int CCaptureController::SetParams(const CaptureParams* params)
{
    // Parameters are accepted only before the start and only with all these members set; a refused
    // call leaves the stored ones untouched.
    if (m_nState != 0 || !params || !params->module || !params->window || !params->updateReady || !params->init
        || !params->pixelFormat || !params->screenSize || !params->fullRefresh || !params->error)
        return -1;
    m_params = *params;
    m_nState = 1;
    return 0;
}

int CCaptureController::StartCapture()
{
    if (m_nState != 1)
        return -1;
    // Held from before the thread exists: the thread reports under the same mutex, and the flag
    // tested by the wait covers a report made early.
    std::unique_lock lock(m_startMutex);
    m_bStartReported = false;
    m_bQuit = false;
    try {
        m_thread = std::thread([this] { CaptureThread(); });
    } catch (...) {
        return -1;
    }
    m_startCondition.wait(lock, [this] { return m_bStartReported; });
    if (m_pCapture) {
        m_nState = 2;
        return 0;
    }
    lock.unlock();
    // The thread ended without a capture object. Joining it frees m_thread, and since the state is
    // still 1, StartCapture can be tried again.
    m_thread.join();
    return -1;
}

int CCaptureController::CreateCaptureObject()
{
    ICaptureBackend& backend = Backend();
    std::unique_ptr<ICaptureObject> capture;
    if (m_params.useMirrorDriver) {
        MorrelDebug("user select driver method to share\r\n");
        capture = backend.CreateDriverCapture(m_params);
        if (capture)
            MorrelDebug(">>>>>>>>>>>>>>>>>>>>>driver host capture screen");
    } else {
        MorrelDebug("user select hook method to share\r\n");
    }
    // Reached both when the hook method was chosen and when the driver method gave no object.
    if (!capture)
        capture = backend.CreateHookCapture(m_params);
    if (!capture)
        return -1;
    capture->SetHiddenWindow(this);
    // Hands over colours that SetMaskColors stored while there was no object yet.
    capture->SetMaskColors(m_nMaskFirst, m_nMaskSecond);
    m_pCapture = std::move(capture);
    return 0;
}

void CCaptureController::CaptureThread()
{
    // The queue must exist before the thread id is published, because other threads post to that
    // id.
    EnsureThreadQueue();
    m_nCaptureThreadId = GetCurrentThreadId();
    {
        std::lock_guard lock(m_startMutex);
        CreateCaptureObject();
        m_bStartReported = true;
        m_startCondition.notify_all();
        if (!m_pCapture)
            return;
    }
    {
        std::lock_guard lock(m_captureMutex);
        m_pCapture->HandleMessage(WM_CAPTURE_INIT_DONE, 0, 0);
    }
    // No capture cycle before the first full-refresh request, however long that takes;
    // changes reported meanwhile are covered by that refresh.
    for (;;) {
        if (m_bQuit)
            break;
        {
            std::lock_guard lock(m_captureMutex);
            if (m_bFullRefresh)
                break;
        }
        MSG msg;
        if (!PeekMessage(&msg, true)) {
            // The timeout bounds how late m_bQuit and m_bFullRefresh are noticed if no message
            // arrives.
            WaitMessage(kFirstRefreshPollMs);
            continue;
        }
        if (msg.message == WM_QUIT) {
            m_bQuit = true;
        } else if (msg.message == WM_CAPTURE_FULL_REFRESH) {
            std::lock_guard lock(m_captureMutex);
            m_bFullRefresh = true;
        } else if (msg.message == WM_CAPTURE_SCREEN_SIZE || msg.message == WM_CAPTURE_PALETTE) {
            std::lock_guard lock(m_captureMutex);
            m_pCapture->HandleMessage(msg.message, msg.wParam, msg.lParam);
            // Cleared once the change is handled, so the next OnDisplayChange posts again.
            m_bDisplayChangePending = false;
        }
    }
    if (!m_bQuit) {
        std::lock_guard lock(m_captureMutex);
        // The refresh goes before the update, as in RunCycle, but the cycle hook is not called for
        // this first cycle.
        m_pCapture->HandleMessage(WM_CAPTURE_FULL_REFRESH, 0, 0);
        m_bFullRefresh = false;
        m_pCapture->HandleMessage(WM_CAPTURE_UPDATE, 0, 0);
    }
    DWORD last = GetTickCount();
    // Periods the capture object may go without a cycle; any message cuts the wait
    // back to one period.
    int quiet = 0;
    while (!m_bQuit) {
        MSG msg;
        if (PeekMessage(&msg, true)) {
            // Even a message that is otherwise ignored gets here, which is how the WM_TIMER from
            // RequestFullRefresh ends a long quiet wait.
            quiet = 0;
            if (msg.message == WM_QUIT)
                break;
            if (msg.message == g_changeRectMessage) {
                std::lock_guard lock(m_captureMutex);
                // A pending full refresh covers the whole screen, so single rectangles are dropped
                // until it has run.
                if (!m_bFullRefresh)
                    m_pCapture->HandleMessage(msg.message, msg.wParam, msg.lParam);
            } else if (msg.message == g_mouseMessage) {
                std::lock_guard lock(m_captureMutex);
                m_pCapture->HandleMessage(msg.message, msg.wParam, 0);
            } else if (msg.message == WM_TIMER) {
                // Timers of this thread are nobody's.
            } else if (msg.message == WM_CAPTURE_DRIVER_EVENT) {
                std::lock_guard lock(m_captureMutex);
                m_pCapture->HandleMessage(msg.message, msg.wParam, msg.lParam);
            } else if (msg.message == WM_CAPTURE_FULL_REFRESH) {
                std::lock_guard lock(m_captureMutex);
                // Only the flag is set; several requests before the next cycle become one refresh.
                m_bFullRefresh = true;
            } else if (msg.message == WM_CAPTURE_SCREEN_SIZE || msg.message == WM_CAPTURE_PALETTE) {
                std::lock_guard lock(m_captureMutex);
                m_pCapture->HandleMessage(msg.message, msg.wParam, msg.lParam);
                m_bDisplayChangePending = false;
            } else {
                std::lock_guard lock(m_captureMutex);
                m_pCapture->HandleMessage(msg.message, msg.wParam, msg.lParam);
            }
            continue;
        }
        const DWORD now = GetTickCount();
        const DWORD period = m_nPeriod.load();
        // A period of 33 ms with 2 quiet periods makes the next cycle due after 99 ms.
        const DWORD due = period * static_cast<DWORD>(1 + quiet);
        if (now - last < due) {
            WaitMessage(due - (now - last));
            continue;
        }
        // With a period of 33, a gap of 100 ms gives 100 / 33 - 1 = 2 skipped periods. The test on
        // period avoids dividing by zero when it was set to 0.
        const DWORD skipped = period && now - last >= 2 * period ? (now - last) / period - 1 : 0;
        // Set to the present rather than to the due time, so a late cycle is not followed by a
        // burst of catch-up cycles.
        last = now;
        RunCycle(skipped);
        std::lock_guard lock(m_captureMutex);
        const auto waiting = g_waitingCheck.load();
        quiet = m_pCapture && !(waiting && waiting()) ? std::max(0, m_pCapture->QuietPeriods()) : 0;
    }
    std::lock_guard lock(m_captureMutex);
    // The object is destroyed on the thread that created it, under the mutex, so SetMaskColors
    // finds either a live object or null.
    m_pCapture.reset();
}

void CCaptureController::RunCycle(DWORD skipped)
{
    // Held through the hook as well, so the hook must not call RequestFullRefresh or
    // SetMaskColors, which lock the same non-recursive mutex.
    std::lock_guard lock(m_captureMutex);
    if (m_bFullRefresh) {
        m_pCapture->HandleMessage(WM_CAPTURE_FULL_REFRESH, 0, 0);
        m_bFullRefresh = false;
    }
    m_pCapture->HandleMessage(WM_CAPTURE_UPDATE, skipped, 0);
    if (const auto hook = g_cycleHook.load())
        hook();
}

void CCaptureController::SetCycleHook(void (*hook)())
{
    g_cycleHook = hook;
}

void CCaptureController::SetWaitingCheck(bool (*check)())
{
    g_waitingCheck = check;
}

int CCaptureController::RequestFullRefresh()
{
    if (m_nState != 2)
        return -1;
    {
        // Blocks while a cycle is running; the flag then takes effect in the next one.
        std::lock_guard lock(m_captureMutex);
        m_bFullRefresh = true;
    }
    // Wakes a capture thread that waits out a still screen.
    if (m_nCaptureThreadId)
        PostThreadMessage(m_nCaptureThreadId, WM_TIMER, 0, 0);
    return 0;
}

void CCaptureController::SetPeriod(std::uint16_t milliseconds)
{
    // Nothing is posted here, so a thread already waiting finishes that wait before it reads the
    // new period.
    m_nPeriod = milliseconds;
}

void CCaptureController::SetMaskColors(std::uint32_t first, std::uint32_t second)
{
    std::lock_guard lock(m_captureMutex);
    m_nMaskFirst = first;
    m_nMaskSecond = second;
    if (m_pCapture)
        m_pCapture->SetMaskColors(first, second);
}

void CCaptureController::OnDisplayChange()
{
    // A burst of notifications posts one pair of messages until the capture thread has handled the
    // size change.
    if (m_bDisplayChangePending.exchange(true))
        return;
    // Size first, so that the refresh behind it already works with the new screen.
    PostThreadMessage(m_nCaptureThreadId, WM_CAPTURE_SCREEN_SIZE, 0, 0);
    PostThreadMessage(m_nCaptureThreadId, WM_CAPTURE_FULL_REFRESH, 0, 0);
}

void CCaptureController::OnPaletteChange()
{
    // Called on the capture thread inside a cycle, with the capture mutex held.
    if (!m_pCapture)
        return;
    m_pCapture->HandleMessage(WM_CAPTURE_PALETTE, 0, 0);
    m_pCapture->HandleMessage(WM_CAPTURE_FULL_REFRESH, 0, 0);
}

void CCaptureController::Destroy()
{
    CCaptureController* controller = nullptr;
    {
        // The pointer is taken out under the lock, but the join below happens without it, so a
        // capture thread calling Instance or Existing cannot deadlock with this.
        std::lock_guard lock(g_controllerMutex);
        controller = g_controller;
        g_controller = nullptr;
    }
    if (!controller)
        return;
    if (controller->m_thread.joinable()) {
        // The flag ends the loops and the message cuts a wait short. Because of the join, Destroy
        // must not be called on the capture thread.
        controller->m_bQuit = true;
        PostThreadMessage(controller->m_nCaptureThreadId, WM_QUIT, 0, 0);
        controller->m_thread.join();
    }
    // Pointers obtained earlier from Instance or Existing are dangling from here on.
    delete controller;
}
