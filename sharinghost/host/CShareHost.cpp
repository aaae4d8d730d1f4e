/*
 * Keeps the single host object of the process and turns its calls into work on the current session
 * and that session's transfer side. Start, Stop and the viewer calls take m_mutex, so a viewer
 * call cannot meet a session half built or half torn down. The state is atomic because
 * CurrentState and ShareEnded use it without that mutex. When a share ends by itself, ShareEnded
 * only changes the state and posts a message; the session stays until the next Start or Stop
 * removes it.
 */
#include "CShareHost.h"

#include "CCaptureController.h"
#include "CShareSession.h"

#include <algorithm>
#include <string>

namespace {

std::mutex g_hostMutex;
CShareHost* g_host = nullptr;
void* g_module = nullptr;
// Stands in for the module handle when the host is used without the library.
int g_staticModule = 0;
char g_title[100] = {};

} // namespace

CShareHost::CShareHost()
    : m_nLoaderThreadId(GetCurrentThreadId())
{
}

CShareHost::~CShareHost() = default;

CShareHost* CShareHost::Instance()
{
    std::lock_guard lock(g_hostMutex);
    if (!g_host)
        g_host = new CShareHost;
    return g_host;
}

// Unlike Instance, this creates no host, so the transfer side can poll it through its hostState
// callback without side effects.
int CShareHost::CurrentState()
{
    std::lock_guard lock(g_hostMutex);
    return g_host ? g_host->m_nState.load() : 0;
}

void CShareHost::Attach(void* module)
{
    CShareHost* host = Instance();
    g_module = module;
    host->m_nLoaderThreadId = GetCurrentThreadId();
    host->m_nState = kHostLoaded;
}

void CShareHost::Detach()
{
    CShareHost* host = nullptr;
    {
        // The lock is dropped before Stop, because Stop joins the controller thread, which may
        // itself be waiting for g_hostMutex in Instance.
        std::lock_guard lock(g_hostMutex);
        host = g_host;
        g_host = nullptr;
    }
    if (!host)
        return;
    host->Stop();
    delete host;
}

void CShareHost::SetShareTarget(int unused1, WindowHandle window, std::uint32_t processId, int unused2)
{
    m_nTargetFirst = unused1;
    m_hTargetWindow = window;
    m_nTargetProcessId = processId;
    m_nTargetLast = unused2;
}

int CShareHost::Start(int useMirrorDriver)
{
    std::lock_guard lock(m_mutex);
    if (m_nState == kHostStarted)
        return 0;
    // A share that failed or ended is torn down before a new one starts.
    if (CShareSession* old = CShareSession::Existing()) {
        if (old->Transfer())
            old->Transfer()->ClearViewers();
        CShareSession::Stop();
    }
    IWindowSystem& windows = CCaptureController::Backend().Windows();
    WindowHandle window = m_hTargetWindow;
    std::uint32_t processId = m_nTargetProcessId;
    std::string title;
    // Handle 0 means the whole desktop: the process id given with the target is then replaced by
    // the desktop window's owner, and the title stays empty.
    if (window == 0) {
        window = windows.GetDesktopWindow();
        processId = windows.GetWindowProcessId(window);
    } else {
        title = windows.GetWindowText(window, sizeof g_title - 1);
    }
    // At most 99 characters fit beside the terminator: a title of 150 would be cut to 99, with the
    // zero at index 99.
    const std::size_t length = std::min(title.size(), sizeof g_title - 1);
    title.copy(g_title, length);
    g_title[length] = '\0';
    void* module = g_module ? g_module : &g_staticModule;
    if (CShareSession::Instance()->Start(processId, g_title, module, window, useMirrorDriver) != 0) {
        // Ended rather than loaded, so that Stop still accepts the call and clears what the failed
        // start left behind.
        m_nState = kHostEnded;
        return 0;
    }
    m_nState = kHostStarted;
    return 1;
}

int CShareHost::Stop()
{
    std::lock_guard lock(m_mutex);
    if (m_nState != kHostStarted && m_nState != kHostEnded)
        return 0;
    if (CShareSession* session = CShareSession::Existing(); session && session->Transfer())
        session->Transfer()->ClearViewers();
    CShareSession::Stop();
    m_nState = kHostStopped;
    return 1;
}

namespace {

CDataTransfer* CurrentTransfer()
{
    CShareSession* session = CShareSession::Existing();
    return session ? session->Transfer() : nullptr;
}

} // namespace

int CShareHost::AddViewer(int id, IShareViewer* viewer)
{
    std::lock_guard lock(m_mutex);
    CDataTransfer* transfer = CurrentTransfer();
    // A host that was only loaded has no session and is turned away by the null transfer, not by
    // the state.
    if (m_nState == kHostStopped || !viewer || !transfer)
        return 0;
    return transfer->AddViewer(id, viewer);
}

int CShareHost::RemoveViewer(int id)
{
    std::lock_guard lock(m_mutex);
    CDataTransfer* transfer = CurrentTransfer();
    if (m_nState == kHostStopped || !transfer)
        return 0;
    transfer->RemoveViewer(id);
    return 1;
}

int CShareHost::ResetViewer(int id, int sendVersion)
{
    std::lock_guard lock(m_mutex);
    CDataTransfer* transfer = CurrentTransfer();
    if (m_nState == kHostStopped || !transfer)
        return 0;
    return transfer->ResetViewer(id, sendVersion);
}

int CShareHost::OnViewerData(int id, const char* data, int length)
{
    std::lock_guard lock(m_mutex);
    CDataTransfer* transfer = CurrentTransfer();
    if (m_nState == kHostStopped || !transfer)
        return 0;
    return transfer->OnViewerData(id, data, length);
}

int CShareHost::SetFrameRate(int fps)
{
    return CShareSession::SetFrameRate(fps);
}

int CShareHost::SetMaskColors(int first, int second)
{
    // Before a capture exists there is nothing to tell.
    if (CCaptureController* controller = CCaptureController::Existing())
        controller->SetMaskColors(std::uint32_t(first), std::uint32_t(second));
    return 0;
}

int CShareHost::SetColorDepth(int bits)
{
    CShareSession* session = CShareSession::Existing();
    return session ? session->SetColorDepth(bits) : -1;
}

int CShareHost::ShareEnded()
{
    // Must not take m_mutex: Stop holds it while joining the controller thread that runs this. A
    // failed exchange reloads state, so only the caller that really moves it to ended posts the
    // message.
    int state = m_nState.load();
    while (state != kHostStopped && state != kHostEnded) {
        if (m_nState.compare_exchange_weak(state, kHostEnded)) {
            PostThreadMessage(m_nLoaderThreadId, WM_HOST_SHARE_ENDED, 0, 0);
            break;
        }
    }
    return 1;
}
