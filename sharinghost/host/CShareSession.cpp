/*
 * Runs one share from start to stop and joins the capture to the viewers. Start builds the
 * encoder, the controller thread, the transfer side and then the capture; Stop takes the capture
 * down first. Captured frames arrive in OnUpdateReady, which encodes them piece by piece and hands
 * the pieces to the transfer side, while viewer input and bandwidth reports come back through the
 * Session callbacks. The update mode links the two: 0 sends nothing, a full refresh sets 2, and a
 * full update that has begun sets 1 for partial ones. The end of a share is posted to the
 * controller thread, which tells the host.
 */
#include "CShareSession.h"

#include "CCaptureController.h"
#include "CShareHost.h"
#include "CaptureMessages.h"
#include "DebugLog.h"
#include "LevelTables.h"

#include <future>
#include <mutex>
#include <unistd.h>

namespace {

// Guards the pointer only, not the object behind it, so Stop has to end the capture and the
// transfer side before it deletes the session.
std::mutex g_sessionMutex;
CShareSession* g_session = nullptr;
std::atomic<bool> g_bandwidthAdaptation {true};

IWindowSystem& Windows()
{
    return CCaptureController::Backend().Windows();
}

void SessionRestoreWindows(WindowHandle window)
{
    if (CShareSession* session = CShareSession::Existing())
        session->RestoreWindows(window);
}

void SessionKey(std::uint32_t keysym, bool down)
{
    CCaptureController::Backend().InjectKey(keysym, down);
}

void SessionPointer(int x, int y, std::uint8_t mask)
{
    CCaptureController::Backend().InjectPointer(x, y, mask);
}

int SessionRefresh()
{
    CCaptureController* controller = CCaptureController::Existing();
    return controller ? controller->RequestFullRefresh() : -1;
}

void SessionNotify() {}

void SessionBandwidth(float kiloBytesPerSecond)
{
    CShareSession* session = CShareSession::Existing();
    // The fraction is dropped, so 57.9 sets a rate of 57. With adaptation off the report is
    // ignored and the encoder keeps its last rate.
    if (session && g_bandwidthAdaptation)
        UpdateEncoderSetRate(session->Encoder(), unsigned(kiloBytesPerSecond));
}

} // namespace

CShareSession::CShareSession()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) == 0)
        m_computerName = name;
}

CShareSession::~CShareSession() = default;

CShareSession* CShareSession::Instance()
{
    std::lock_guard lock(g_sessionMutex);
    if (!g_session)
        g_session = new CShareSession;
    return g_session;
}

CShareSession* CShareSession::Existing()
{
    std::lock_guard lock(g_sessionMutex);
    return g_session;
}

void CShareSession::EnumerateProcessWindows(std::uint32_t processId)
{
    // A window whose owner is unknown belongs to no process we share.
    if (processId == 0)
        return;
    IWindowSystem& windows = Windows();
    for (const WindowHandle window : windows.GetTopLevelWindows()) {
        if (!windows.IsWindowVisible(window) || windows.GetWindowProcessId(window) != processId)
            continue;
        // With no window set yet, the first visible one is adopted and left as it is; the others
        // are opened if minimised. Called from RestoreWindows the handle is already set, so every
        // minimised visible window of the process is opened.
        if (!m_hWindow)
            m_hWindow = window;
        else if (windows.IsIconic(window))
            windows.OpenIcon(window);
    }
}

bool CShareSession::StartControllerThread()
{
    // The thread outlives a failed Start, so another Start on the same session uses it again.
    if (m_controllerThread.joinable())
        return true;
    std::promise<DWORD> started;
    auto id = started.get_future();
    try {
        m_controllerThread = std::thread([this, &started] {
            // The queue must exist before the id is handed out, since other threads post to that
            // id as soon as they have it.
            EnsureThreadQueue();
            started.set_value(GetCurrentThreadId());
            ControllerThread();
        });
    } catch (...) {
        return false;
    }
    m_nControllerThreadId = id.get();
    return true;
}

void CShareSession::ControllerThread()
{
    MSG msg;
    while (GetMessage(&msg) > 0) {
        if (msg.message == WM_CONTROLLER_QUIT)
            break;
        if (msg.message == WM_CONTROLLER_SHARE_ENDED)
            CShareHost::Instance()->ShareEnded();
        // WM_CONTROLLER_RESTART_CAPTURE has no sender in this host; it is dropped.
        else
            DispatchMessage(&msg);
    }
}

int CShareSession::Start(std::uint32_t processId, const char* title, void* module, WindowHandle window,
                         int useMirrorDriver)
{
    EnumerateProcessWindows(processId);
    // Replaces whatever window the enumeration adopted; the caller's handle is the one viewers are
    // told about.
    m_hWindow = window;
    m_module = module;
    m_title = title ? title : "";
    if (!m_pEncoder && UpdateEncoderCreate(&m_pEncoder) != 0)
        return -1;
    UpdateEncoderAllow256(m_pEncoder, false);
    // Same unit as SessionBandwidth passes, kilobytes per second; 32 holds until the first
    // bandwidth report replaces it.
    UpdateEncoderSetRate(m_pEncoder, 32);
    if (!StartControllerThread())
        return -1;
    m_pTransfer = std::make_unique<CDataTransfer>(&CShareHost::CurrentState);
    const DataTransferCallbacks callbacks {SessionRestoreWindows, OnCaptureError, SessionKey, SessionPointer,
                                           SessionRefresh, SessionNotify, SessionBandwidth};
    if (const int error = m_pTransfer->Init(callbacks); error != 0) {
        m_pTransfer.reset();
        return error;
    }
    CCaptureController::SetCycleHook(OnCaptureCycle);
    CCaptureController::SetWaitingCheck(HasWaitingAreas);
    CaptureParams params {};
    params.module = module;
    params.window = window;
    params.useMirrorDriver = useMirrorDriver;
    params.updateReady = OnUpdateReady;
    params.init = OnCaptureInit;
    params.pixelFormat = OnPixelFormatChanged;
    params.screenSize = OnScreenSizeChanged;
    params.fullRefresh = OnFullRefresh;
    params.error = OnCaptureError;
    // The transfer side and both hooks are in place by now because the capture's init callback
    // passes the screen size to m_pTransfer, and without it the viewers' host info would never be
    // set.
    CCaptureController* controller = CCaptureController::Instance();
    if (controller->SetParams(&params) != 0 || controller->StartCapture() != 0) {
        m_pTransfer.reset();
        CCaptureController::Destroy();
        return -1;
    }
    RestoreWindows(window);
    m_nState = 1;
    return 0;
}

int CShareSession::Stop()
{
    CShareSession* session = nullptr;
    {
        // Held for this read only: the capture callbacks take the same mutex in Existing and would
        // block if it were kept during the teardown.
        std::lock_guard lock(g_sessionMutex);
        session = g_session;
    }
    // The capture ends first, so no cycle runs while the viewer table goes away.
    CCaptureController::Destroy();
    if (!session)
        return 0;
    if (session->m_pTransfer) {
        session->m_pTransfer->Shutdown();
        session->m_pTransfer.reset();
    }
    session->m_nState = 2;
    if (session->m_controllerThread.joinable()) {
        // The quit message queues behind any share-ended message already posted, so that one is
        // still handled before the join returns.
        PostThreadMessage(session->m_nControllerThreadId, WM_CONTROLLER_QUIT, 0, 0);
        session->m_controllerThread.join();
    }
    // Only now is the encoder out of use: the capture callbacks and the bandwidth callback both
    // work on it.
    UpdateEncoderFree(session->m_pEncoder);
    session->m_pEncoder = nullptr;
    {
        std::lock_guard lock(g_sessionMutex);
        g_session = nullptr;
    }
    delete session;
    return 0;
}

int CShareSession::SetFrameRate(int fps)
{
    const std::uint16_t rate = std::uint16_t(fps);
    if (rate == 0)
        return -1;
    // Whole milliseconds, rounded down: 30 fps gives 33 ms and 60 gives 16. At 2000 the division
    // yields 0, which is raised to 1 below.
    const unsigned period = 1000u / rate;
    // Before a start this makes the controller the start will use; a stop deletes
    // it, so the next share begins at the default period again.
    CCaptureController::Instance()->SetPeriod(std::uint16_t(period == 0 ? 1 : period));
    return 0;
}

int CShareSession::SetColorDepth(int bits)
{
    // Other depths leave the encoder's setting alone but still ask for the full refresh, which
    // brings the whole screen to the viewer at the depth now allowed.
    if (bits == 8 || bits == 16)
        UpdateEncoderAllow256(m_pEncoder, bits == 8);
    CCaptureController* controller = CCaptureController::Existing();
    return controller ? controller->RequestFullRefresh() : -1;
}

bool CShareSession::IsPointOnShare(int x, int y)
{
    IWindowSystem& windows = Windows();
    if (m_hWindow == windows.GetDesktopWindow())
        return true;
    // Compares owners, not handles, so a dialog of the shared program counts as part of the share.
    // An owner of 0 is unknown and must not match another unknown one.
    const std::uint32_t shared = windows.GetWindowProcessId(m_hWindow);
    return shared != 0 && windows.GetWindowProcessId(windows.WindowFromPoint(x, y)) == shared;
}

void CShareSession::RestoreWindows(WindowHandle window)
{
    // Only the window the viewers were told about, and only its own process's windows.
    if (window == 0 || window != m_hWindow)
        return;
    EnumerateProcessWindows(Windows().GetWindowProcessId(window));
}

void CShareSession::EndShare()
{
    // State 4 makes OnUpdateReady drop further frames. The teardown itself is left to Stop, since
    // this runs on the capture thread that Stop has to end.
    m_nState = 4;
    PostThreadMessage(m_nControllerThreadId, WM_CONTROLLER_SHARE_ENDED, 0, 0);
}

void CShareSession::OnUpdateReady(const UpdateInfo* info)
{
    CShareSession* session = Existing();
    if (!session || !info || !session->m_pTransfer || session->m_nUpdateMode == 0 || session->m_nState == 4)
        return;
    // Set even if no viewer takes the update, so OnCaptureCycle does not send a second one in the
    // same cycle.
    session->m_bUpdatedThisCycle = true;
    // Only the frame is kept. The rectangle arrays belong to the caller and are gone after this
    // call, so their pointers and counts stay zero.
    session->m_lastUpdate = UpdateInfo {};
    session->m_lastUpdate.framebuffer = info->framebuffer;
    session->m_lastUpdate.screenWidth = info->screenWidth;
    session->m_lastUpdate.screenHeight = info->screenHeight;
    session->m_lastUpdate.bitsPerPixel = info->bitsPerPixel;
    session->m_bLastUpdateValid = info->framebuffer != nullptr;
    session->m_localFormat.bitsPerPixel = std::uint8_t(info->bitsPerPixel);
    session->m_localFormat.depth = std::uint8_t(info->bitsPerPixel);
    CDataTransfer& transfer = *session->m_pTransfer;
    UpdateEncoder* encoder = session->m_pEncoder;
    const bool full = session->m_nUpdateMode == 2;
    // The flags first, so a viewer that asked streams from this very update.
    if (full)
        transfer.SendFullScreenFlags();
    // When nobody can take the update, the mode is not touched: a full refresh that was due stays
    // at 2 and the next update tries it again.
    if (!transfer.BeginUpdate()) {
        UpdateEncoderSkip(encoder, info);
        return;
    }
    if (UpdateEncoderBegin(encoder, info, session->m_localFormat, full) != 0) {
        transfer.EndUpdate();
        MorrelDebug("send fullscreen flag 44444************************\r\n");
        session->EndShare();
        return;
    }
    if (full) {
        session->m_nUpdateMode = 1;
        MorrelDebug("send fullscreen flag************************\r\n");
    }
    // Result 0 brings one more piece, 1 means the update is complete, and anything else ends the
    // share. EndUpdate must run on each way out, because a probe may be waiting for it.
    for (;;) {
        const char* bytes = nullptr;
        int length = 0;
        const int result = UpdateEncoderNext(encoder, &bytes, &length);
        if (result == 0) {
            transfer.SendUpdate(bytes, length);
            continue;
        }
        transfer.EndUpdate();
        if (result == 1)
            return;
        MorrelDebug("send fullscreen flag 44444************************\r\n");
        session->EndShare();
        return;
    }
}

void CShareSession::OnCaptureCycle()
{
    CShareSession* session = Existing();
    if (!session)
        return;
    const bool updated = session->m_bUpdatedThisCycle;
    session->m_bUpdatedThisCycle = false;
    UpdateEncoder* encoder = session->m_pEncoder;
    // Nothing to do if this cycle already sent an update, if there is no valid frame to encode
    // from, or if neither areas nor the cursor wait.
    if (updated || !session->m_bLastUpdateValid || !encoder
        || (encoder->deferred.empty() && !encoder->cursorDeferred))
        return;
    // An update without news: only what waits is sent.
    const UpdateInfo idle = session->m_lastUpdate;
    // Works on a copy because OnUpdateReady clears m_lastUpdate before reading the fields of info;
    // passing the member itself would give it a null frame.
    OnUpdateReady(&idle);
    // OnUpdateReady has just set the flag again; left on, it would make the next cycle look
    // updated and hold back areas that still wait.
    session->m_bUpdatedThisCycle = false;
}

bool CShareSession::HasWaitingAreas()
{
    CShareSession* session = Existing();
    const UpdateEncoder* encoder = session ? session->m_pEncoder : nullptr;
    return encoder && (!encoder->deferred.empty() || encoder->cursorDeferred);
}

void CShareSession::SetBandwidthAdaptation(bool on)
{
    g_bandwidthAdaptation = on;
}

void CShareSession::OnCaptureInit(int bitsPerPixel, int redMax, int greenMax, int blueMax, int redShift,
                                  int greenShift, int blueShift, int, int width, int height)
{
    CShareSession* session = Existing();
    if (!session)
        return;
    OnPixelFormatChanged(bitsPerPixel, redMax, greenMax, blueMax, redShift, greenShift, blueShift);
    session->m_bLastUpdateValid = false;
    session->m_nWidth = width;
    session->m_nHeight = height;
    // Viewers are told kRemoteFormat8, not the capture's own format, which stays in m_localFormat
    // for the encoder to read the frame with.
    if (session->m_pTransfer)
        session->m_pTransfer->SetHostInfo(width, height, kRemoteFormat8, session->m_computerName.c_str(),
                                          session->m_hWindow, session->m_title.c_str());
}

void CShareSession::OnPixelFormatChanged(int bitsPerPixel, int redMax, int greenMax, int blueMax, int redShift,
                                         int greenShift, int blueShift)
{
    CShareSession* session = Existing();
    if (!session)
        return;
    // The kept frame was described by the old format, so it must not be encoded again under the
    // new one.
    session->m_bLastUpdateValid = false;
    PixelFormat& f = session->m_localFormat;
    f.bitsPerPixel = std::uint8_t(bitsPerPixel);
    f.depth = std::uint8_t(bitsPerPixel);
    f.bigEndian = 0;
    f.trueColour = 1;
    f.redMax = std::uint16_t(redMax);
    f.greenMax = std::uint16_t(greenMax);
    f.blueMax = std::uint16_t(blueMax);
    f.redShift = std::uint8_t(redShift);
    f.greenShift = std::uint8_t(greenShift);
    f.blueShift = std::uint8_t(blueShift);
}

void CShareSession::OnScreenSizeChanged(std::uint16_t width, std::uint16_t height)
{
    CShareSession* session = Existing();
    if (!session)
        return;
    session->m_bLastUpdateValid = false;
    session->m_nWidth = width;
    session->m_nHeight = height;
    // Only -2 ends the share; other results are let pass.
    if (session->m_pTransfer && session->m_pTransfer->SendScreenSize(width, height) == -2)
        session->EndShare();
}

void CShareSession::OnFullRefresh()
{
    // Sends nothing itself; the next frame that reaches OnUpdateReady goes out as a full update.
    if (CShareSession* session = Existing())
        session->m_nUpdateMode = 2;
}

void CShareSession::OnCaptureError(int code)
{
    CShareSession* session = Existing();
    if (!session)
        return;
    // Each code reports the end of the share to the host, but only these two also stop
    // OnUpdateReady at once.
    if (code == 1000 || code == 2000)
        session->m_nState = 4;
    PostThreadMessage(session->m_nControllerThreadId, WM_CONTROLLER_SHARE_ENDED, 0, 0);
}
