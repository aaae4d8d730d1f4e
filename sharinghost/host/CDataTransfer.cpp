/*
 * Keeps the table of viewers, each with its own protocol state, and moves messages between them
 * and the host. ResetViewer creates the state and can open with the version; the viewer's version
 * is answered with HostInit and HostInfo, and its full-screen request lets SendFullScreenFlags
 * turn streaming on. Incoming bytes go through OnViewerData to HandleMessage, which calls the
 * callbacks, replies, or posts acknowledgements to the transfer thread. That thread also runs the
 * probe timer. m_tableMutex guards the table and the screen description, and methods ending in
 * Locked expect it to be held.
 */
#include "CDataTransfer.h"

#include "DebugLog.h"

#include <cstring>
#include <future>
#include <vector>

// The timer callback gets no object pointer and finds its target here, so only the most recently
// constructed instance receives timer calls.
CDataTransfer* g_pcThis = nullptr;

namespace {

void TransferTimer(void*, UINT, uintptr_t, DWORD)
{
    if (g_pcThis)
        g_pcThis->OnProbeTimer();
}

} // namespace

CDataTransfer::CDataTransfer(int (*hostState)(), CBandwidthEstimator::Clock clock)
    : m_hostState(hostState)
    , m_clock(clock)
{
    g_pcThis = this;
}

CDataTransfer::~CDataTransfer()
{
    Shutdown();
}

bool CDataTransfer::HostStarted() const
{
    // Without a state callback the host counts as started.
    return !m_hostState || m_hostState() == 2;
}

// Ends the protocol state and the requests tied to it. The streaming flag is left alone, so a
// caller that keeps the record has to clear it, as ResetViewer does.
void CDataTransfer::DestroyProtocol(ViewerRecord& record)
{
    if (record.protocol)
        RfbDestroy(record.protocol);
    record.protocol = nullptr;
    record.fullScreenRequested = false;
    record.hostInitWaiting = false;
}

int CDataTransfer::Init(const DataTransferCallbacks& callbacks)
{
    // A repeated call replaces the callbacks but keeps the estimator and the running thread.
    m_callbacks = callbacks;
    // Created before the thread, whose loop uses it without a null check.
    if (!m_pEstimator)
        m_pEstimator = std::make_unique<CBandwidthEstimator>(m_clock);
    if (m_thread.joinable())
        return 0;
    std::promise<DWORD> started;
    auto id = started.get_future();
    try {
        m_thread = std::thread([this, &started] {
            EnsureThreadQueue();
            started.set_value(GetCurrentThreadId());
            ThreadMain();
        });
    } catch (...) {
        return -1;
    }
    // Waits until the thread has its message queue, so anything posted after Init has a queue to
    // land in.
    m_nThreadId = id.get();
    return 0;
}

void CDataTransfer::ThreadMain()
{
    MSG msg;
    for (;;) {
        if (!PeekMessage(&msg, true)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT)
            break;
        switch (msg.message) {
        case WM_TRANSFER_START_TIMER:
            // Each HostInit posts this message; the test keeps a single timer, with the interval
            // taken from the first one.
            if (!m_nTimerId)
                m_nTimerId = SetTimer(UINT(msg.wParam), TransferTimer);
            break;
        case WM_TRANSFER_VIEWER_ACK: {
            // The low 16 bits are the key under which SendProbeLocked registered the viewer.
            const float value = m_pEstimator->OnAck(std::uint8_t(msg.wParam), std::uint16_t(msg.lParam & 0xFFFF));
            if (value != 0 && m_callbacks.bandwidth)
                m_callbacks.bandwidth(value);
            break;
        }
        case WM_TRANSFER_VIEWER_NOTIFY:
            break;
        default:
            // Timer messages are dispatched here too, which leads to TransferTimer and
            // OnProbeTimer on this thread.
            DispatchMessage(&msg);
            break;
        }
    }
    // Killed on the thread that set it, after the loop has ended.
    if (m_nTimerId)
        KillTimer(m_nTimerId);
    m_nTimerId = 0;
}

void CDataTransfer::OnProbeTimer()
{
    float value = 0;
    const int result = m_pEstimator->OnTimer(&value);
    if (result == 2 && value != 0 && m_callbacks.bandwidth)
        m_callbacks.bandwidth(value);
    // Result 0 means answers are still awaited, so no new probe overlaps the open round. Result 1
    // also covers the first tick, when no viewer has been probed yet.
    if (result == 1 || result == 2)
        SendProbe();
}

void CDataTransfer::SendProbe()
{
    std::lock_guard lock(m_tableMutex);
    // A SequenceMark between an update's header and its rectangles breaks the
    // update for a viewer that reads the stream strictly: while one is being
    // sent, the probe waits for its end (EndUpdate sends it, same lock).
    if (m_bInUpdate) {
        m_bProbePending = true;
        return;
    }
    SendProbeLocked();
}

void CDataTransfer::SendProbeLocked()
{
    m_bProbePending = false;
    std::vector<std::uint16_t> keys;
    // Selects by the same test as the sending loop below and under the same lock, so the keys
    // registered belong to the viewers considered there.
    for (const auto& [id, record] : m_viewers)
        if (record.streaming && record.protocol)
            keys.push_back(std::uint16_t(id & 0xFFFF));
    // Called even without keys: the estimator then forgets viewers that left, and the byte count
    // restarts. The exchange reads and clears the counter in one step, so bytes added concurrently
    // fall into the next round.
    const std::uint8_t sequence = m_pEstimator->BeginProbe(keys, m_nBytesSinceProbe.exchange(0));
    if (keys.empty() || !HostStarted())
        return;
    for (auto& [id, record] : m_viewers) {
        if (!record.streaming || !record.protocol)
            continue;
        RfbMessage message {};
        message.code = kRfbSequenceMark;
        message.sequence = sequence;
        // Carries the full id, while the estimator's key is its low 16 bits: id 65541 is
        // registered as key 5.
        message.value = std::uint32_t(id);
        const char* bytes = nullptr;
        int length = 0;
        if (RfbBuildMessage(record.protocol, &message, &bytes, &length) == 0 && record.viewer->IsReady())
            record.viewer->SendUpdate(0, bytes, length);
    }
}

int CDataTransfer::AddViewer(int id, IShareViewer* viewer)
{
    std::lock_guard lock(m_tableMutex);
    auto it = m_viewers.find(id);
    // Adding a known id replaces its record, so the old protocol state has to be destroyed first.
    // The new record handles no incoming data until ResetViewer creates a state for it.
    if (it != m_viewers.end())
        DestroyProtocol(it->second);
    m_viewers[id] = ViewerRecord {viewer};
    return 1;
}

int CDataTransfer::RemoveViewer(int id)
{
    std::lock_guard lock(m_tableMutex);
    const auto it = m_viewers.find(id);
    if (it != m_viewers.end()) {
        DestroyProtocol(it->second);
        m_viewers.erase(it);
    }
    return 1;
}

int CDataTransfer::ResetViewer(int id, int sendVersion)
{
    std::lock_guard lock(m_tableMutex);
    const auto it = m_viewers.find(id);
    if (it == m_viewers.end())
        return 0;
    ViewerRecord& record = it->second;
    // Destroyed before RfbCreate overwrites the pointer, or the old state would leak.
    DestroyProtocol(record);
    // A reset viewer gets no updates or probes until it asks for the full screen again and
    // SendFullScreenFlags answers.
    record.streaming = false;
    if (RfbCreate(&record.protocol, 0) != 0)
        return 0;
    if (sendVersion)
        SendVersionLocked(id, record);
    return 1;
}

int CDataTransfer::ClearViewers()
{
    std::lock_guard lock(m_tableMutex);
    for (auto& [id, record] : m_viewers)
        DestroyProtocol(record);
    m_viewers.clear();
    return 1;
}

bool CDataTransfer::HasViewer(int id)
{
    std::lock_guard lock(m_tableMutex);
    return m_viewers.count(id) != 0;
}

bool CDataTransfer::IsStreaming(int id)
{
    std::lock_guard lock(m_tableMutex);
    const auto it = m_viewers.find(id);
    return it != m_viewers.end() && it->second.streaming;
}

WindowHandle CDataTransfer::SharedWindow()
{
    std::lock_guard lock(m_tableMutex);
    return m_window;
}

// Feeds the bytes to the viewer's protocol state, then handles each message that became complete.
// Null data returns 1; an unknown viewer, a missing state, an empty length or a failed feed
// returns 0.
int CDataTransfer::OnViewerData(int id, const char* data, int length)
{
    if (!data)
        return 1;
    {
        std::lock_guard lock(m_tableMutex);
        const auto it = m_viewers.find(id);
        if (it == m_viewers.end() || !it->second.protocol)
            return 0;
    }
    if (length <= 0)
        return 0;
    int queued = 0;
    {
        std::lock_guard lock(m_tableMutex);
        // The viewer may have been removed or reset meanwhile: look again.
        const auto it = m_viewers.find(id);
        if (it == m_viewers.end() || !it->second.protocol)
            return 0;
        if (RfbFeed(it->second.protocol, reinterpret_cast<const unsigned char*>(data), length, &queued) != 0)
            return 0;
    }
    // The lock is taken only to fetch each message, because HandleMessage locks the table itself
    // and calls out to callbacks. Those may remove or reset the viewer, so it is looked up every
    // time, and the remaining messages are given up if it is gone.
    for (int i = 0; i < queued; ++i) {
        RfbMessage* record = nullptr;
        {
            std::lock_guard lock(m_tableMutex);
            const auto it = m_viewers.find(id);
            if (it == m_viewers.end() || !it->second.protocol
                || RfbNextMessage(it->second.protocol, &record) != 0 || !record) {
                MorrelDebug("readviewer data 1");
                return 0;
            }
        }
        HandleMessage(id, *record);
        // Freed right after handling, so callbacks must not keep pointers into the message.
        RfbFreeMessage(record, true);
    }
    return 1;
}

void CDataTransfer::HandleMessage(int id, const RfbMessage& message)
{
    switch (message.code) {
    case kRfbKeyEvent:
        if (m_callbacks.key)
            m_callbacks.key(message.keysym, message.downFlag != 0);
        break;
    case kRfbPointerEvent:
        if (m_callbacks.pointer)
            m_callbacks.pointer(message.x, message.y, message.buttonMask);
        break;
    case kRfbRestoreWindows:
        if (m_callbacks.restoreWindows)
            m_callbacks.restoreWindows(message.window);
        break;
    case kRfbFullScreenRequest: {
        MorrelDebug("%d-SendFullScreenFlag\r\n", id);
        {
            // The request is recorded before refreshRequest is called, so a refresh that starts at
            // once already finds it. The callback runs after this lock is released.
            std::lock_guard lock(m_tableMutex);
            const auto it = m_viewers.find(id);
            if (it != m_viewers.end())
                it->second.fullScreenRequested = true;
        }
        if (m_callbacks.refreshRequest)
            m_callbacks.refreshRequest();
        break;
    }
    case kRfbSequenceAck:
        // Posted rather than handled here, so OnAck runs on the same thread as OnTimer.
        PostThreadMessage(m_nThreadId, WM_TRANSFER_VIEWER_ACK, message.sequence, LPARAM(message.value));
        break;
    case kRfbViewerNotify:
        PostThreadMessage(m_nThreadId, WM_TRANSFER_VIEWER_NOTIFY, message.sequence, LPARAM(message.value));
        break;
    case kRfbProtocolVersion: {
        // Any other version gets no reply, and the handshake stops there.
        if (message.major != 5 || message.minor != 5)
            break;
        MorrelDebug("%d-SendHostInitMsg\r\n", id);
        std::lock_guard lock(m_tableMutex);
        const auto it = m_viewers.find(id);
        if (it == m_viewers.end() || !it->second.protocol)
            break;
        // HostInit carries the screen: until the capture reports it, the viewer waits.
        if (!m_bHostInfoSet) {
            // SetHostInfo sends both messages later to the viewers marked here.
            it->second.hostInitWaiting = true;
            break;
        }
        // HostInfo follows only if HostInit could be built.
        if (SendHostInitLocked(id, it->second) == 0)
            SendHostInfoLocked(id, it->second);
        break;
    }
    default:
        break;
    }
}

void CDataTransfer::SendVersionLocked(int id, ViewerRecord& record)
{
    RfbMessage message {};
    message.code = kRfbProtocolVersion;
    message.major = 5;
    message.minor = 5;
    const char* bytes = nullptr;
    int length = 0;
    // A failed build sends nothing, and ResetViewer still returns 1.
    if (RfbBuildMessage(record.protocol, &message, &bytes, &length) == 0)
        record.viewer->SendVersion(id, bytes, length);
}

int CDataTransfer::SendHostInitLocked(int id, ViewerRecord& record)
{
    RfbMessage message {};
    message.code = kRfbHostInit;
    message.width = std::uint16_t(m_nWidth);
    message.height = std::uint16_t(m_nHeight);
    message.pixelFormat = m_hostFormat;
    message.text = m_computerName.data();
    message.textLength = std::uint32_t(m_computerName.size());
    const char* bytes = nullptr;
    int length = 0;
    if (RfbBuildMessage(record.protocol, &message, &bytes, &length) != 0)
        return -1;
    record.viewer->SendHostInit(id, bytes, length);
    MorrelDebug("%d-%d\r\n", id, length);
    // Probing therefore starts with the first HostInit. 200 is the timer interval; the second
    // number is not read by ThreadMain.
    PostThreadMessage(m_nThreadId, WM_TRANSFER_START_TIMER, 200, 101);
    return 0;
}

int CDataTransfer::SendHostInfoLocked(int id, ViewerRecord& record)
{
    RfbMessage message {};
    message.code = kRfbHostInfo;
    message.infoKey = m_window;
    message.text = m_title.data();
    message.textLength = std::uint32_t(m_title.size());
    const char* bytes = nullptr;
    int length = 0;
    if (RfbBuildMessage(record.protocol, &message, &bytes, &length) != 0)
        return -2;
    // The message begins with two zero bytes on the wire.
    char* writable = const_cast<char*>(bytes);
    // Overwritten in the built message itself, so this has to happen between the build and the
    // send.
    writable[0] = 0;
    writable[1] = 0;
    record.viewer->SendHostInfo(id, bytes, length);
    return 0;
}

int CDataTransfer::SendFullScreenFlags()
{
    std::lock_guard lock(m_tableMutex);
    for (auto& [id, record] : m_viewers) {
        if (!record.protocol)
            continue;
        RfbMessage message {};
        message.code = kRfbFullScreenFlag;
        const char* bytes = nullptr;
        int length = 0;
        // The request mark is not cleared, so a viewer that asked once gets the flag again on each
        // later call until its protocol state is destroyed.
        if (RfbBuildMessage(record.protocol, &message, &bytes, &length) == 0 && HostStarted()
            && record.fullScreenRequested) {
            // This is the only place that turns streaming on, and updates, size changes and probes
            // all depend on it.
            record.streaming = true;
            record.viewer->SendFullScreenFlag(id, bytes, length);
        }
    }
    return 0;
}

// Picks the viewer for the coming update and holds probes back until EndUpdate. A true result must
// be followed by EndUpdate, or probes stay pending.
bool CDataTransfer::BeginUpdate()
{
    std::lock_guard lock(m_tableMutex);
    m_nUpdateTarget = -1;
    for (auto& [id, record] : m_viewers) {
        if (!record.streaming)
            continue;
        // Only the first streaming viewer in the table is considered: if it is not ready, no other
        // is tried and the result is false.
        if (record.viewer->IsReady() && HostStarted())
            m_nUpdateTarget = id;
        break;
    }
    m_bInUpdate = m_nUpdateTarget >= 0;
    return m_bInUpdate;
}

void CDataTransfer::EndUpdate()
{
    std::lock_guard lock(m_tableMutex);
    m_nUpdateTarget = -1;
    m_bInUpdate = false;
    // Runs under the same lock, so no new update can begin before the delayed probe. The bytes of
    // the update just finished are already in the counter and belong to this probe.
    if (m_bProbePending)
        SendProbeLocked();
}

int CDataTransfer::SendUpdate(const char* bytes, int length)
{
    std::lock_guard lock(m_tableMutex);
    // The target may have been removed or reset since BeginUpdate; its remaining bytes are then
    // dropped, still with a result of 0.
    const auto it = m_viewers.find(m_nUpdateTarget);
    if (m_nUpdateTarget < 0 || it == m_viewers.end() || !it->second.streaming)
        return 0;
    it->second.viewer->SendUpdate(0, bytes, length);
    // Summed over all updates until the next probe takes the total.
    m_nBytesSinceProbe += std::uint32_t(length);
    return 0;
}

int CDataTransfer::SendScreenSize(std::uint16_t width, std::uint16_t height)
{
    std::lock_guard lock(m_tableMutex);
    for (auto& [id, record] : m_viewers) {
        if (!record.streaming)
            continue;
        RfbMessage message {};
        message.code = kRfbScreenSizeChanged;
        message.width = width;
        message.height = height;
        const char* bytes = nullptr;
        int length = 0;
        // Only the first streaming viewer is served: the loop returns in its first matching pass,
        // with -2 if the message cannot be built.
        if (!record.protocol || RfbBuildMessage(record.protocol, &message, &bytes, &length) != 0)
            return -2;
        if (record.viewer->IsReady() && HostStarted())
            record.viewer->SendScreenSize(0, bytes, length);
        return 0;
    }
    return 0;
}

void CDataTransfer::SetHostInfo(int width, int height, const PixelFormat& format, const char* computerName,
                                WindowHandle window, const char* title)
{
    std::lock_guard lock(m_tableMutex);
    m_nWidth = width;
    m_nHeight = height;
    m_hostFormat = format;
    // Cut to 255 bytes, and the title below to 99; a null pointer becomes an empty text.
    m_computerName = computerName ? std::string(computerName).substr(0, 255) : std::string();
    m_window = window;
    m_title = title ? std::string(title).substr(0, 99) : std::string();
    // From now on HandleMessage answers a version directly. Viewers that asked earlier are served
    // in the loop below, under the same lock, so none is missed in between.
    m_bHostInfoSet = true;
    for (auto& [id, record] : m_viewers) {
        if (!record.hostInitWaiting || !record.protocol)
            continue;
        // Cleared before sending, so a later SetHostInfo does not repeat the handshake for this
        // viewer.
        record.hostInitWaiting = false;
        if (SendHostInitLocked(id, record) == 0)
            SendHostInfoLocked(id, record);
    }
}

void CDataTransfer::Shutdown()
{
    if (m_thread.joinable()) {
        PostThreadMessage(m_nThreadId, WM_QUIT, 0, 0);
        // Joined without the table lock, because the thread may need it in SendProbe to finish its
        // current message.
        m_thread.join();
    }
    {
        std::lock_guard lock(m_tableMutex);
        // A second call finds no thread and an empty table, so the destructor can follow an
        // explicit Shutdown.
        for (auto& [id, record] : m_viewers)
            DestroyProtocol(record);
        m_viewers.clear();
    }
    // A newer instance may have taken the pointer over and must keep its timer calls.
    if (g_pcThis == this)
        g_pcThis = nullptr;
}
