#pragma once

#include "CBandwidthEstimator.h"
#include "IShareViewer.h"
#include "PixelFormat.h"
#include "RfbSession.h"
#include "ThreadMessage.h"
#include "WindowHandle.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

constexpr UINT WM_TRANSFER_START_TIMER = 1224;
constexpr UINT WM_TRANSFER_VIEWER_ACK = 1227;
constexpr UINT WM_TRANSFER_VIEWER_NOTIFY = 1228;

// The callbacks into the session, in the order Init takes them.
struct DataTransferCallbacks {
    void (*restoreWindows)(WindowHandle window);
    void (*error)(int code);
    void (*key)(std::uint32_t keysym, bool down);
    void (*pointer)(int x, int y, std::uint8_t buttonMask);
    int (*refreshRequest)();
    void (*notify)();
    void (*bandwidth)(float kiloBytesPerSecond);
};

// The transfer side of a share: the viewer table with each viewer's protocol
// state, what viewers send, and everything sent to them. Updates go to one
// viewer: the first streaming one in ascending id.
class CDataTransfer {
public:
    // hostState reports the host's state (2 = started); clock drives the estimator.
    explicit CDataTransfer(int (*hostState)() = nullptr, CBandwidthEstimator::Clock clock = nullptr);
    ~CDataTransfer();
    CDataTransfer(const CDataTransfer&) = delete;
    CDataTransfer& operator=(const CDataTransfer&) = delete;

    int Init(const DataTransferCallbacks& callbacks);
    int AddViewer(int id, IShareViewer* viewer);
    int RemoveViewer(int id);
    int ResetViewer(int id, int sendVersion);
    int ClearViewers();
    int OnViewerData(int id, const char* data, int length);
    int SendUpdate(const char* bytes, int length);
    int SendFullScreenFlags();
    int SendScreenSize(std::uint16_t width, std::uint16_t height);
    void SetHostInfo(int width, int height, const PixelFormat& format, const char* computerName, WindowHandle window,
                     const char* title);
    void Shutdown();

    // Decides once per update whether the first streaming viewer can take it;
    // false: nobody gets this update. SendUpdate then goes to that viewer alone.
    bool BeginUpdate();
    void EndUpdate();
    // The probe: one SequenceMark to every streaming viewer (transfer thread).
    // Never inside an update: one that is being sent takes the probe at its end.
    void SendProbe();
    void OnProbeTimer();

    bool HasViewer(int id);
    bool IsStreaming(int id);
    WindowHandle SharedWindow();
    DWORD TransferThreadId() const { return m_nThreadId; }
    CBandwidthEstimator* Estimator() { return m_pEstimator.get(); }

private:
    struct ViewerRecord {
        IShareViewer* viewer = nullptr;
        RfbSession* protocol = nullptr;
        bool fullScreenRequested = false;
        bool streaming = false;
        // Asked for HostInit before the capture reported the screen.
        bool hostInitWaiting = false;
    };

    void HandleMessage(int id, const RfbMessage& message);
    void SendVersionLocked(int id, ViewerRecord& record);
    int SendHostInitLocked(int id, ViewerRecord& record);
    int SendHostInfoLocked(int id, ViewerRecord& record);
    void SendProbeLocked();
    bool HostStarted() const;
    void ThreadMain();
    static void DestroyProtocol(ViewerRecord& record);

    std::map<int, ViewerRecord> m_viewers;
    DataTransferCallbacks m_callbacks {};
    std::unique_ptr<CBandwidthEstimator> m_pEstimator;
    std::mutex m_tableMutex;
    std::thread m_thread;
    std::atomic<DWORD> m_nThreadId {0};
    uintptr_t m_nTimerId = 0;
    int (*m_hostState)();
    CBandwidthEstimator::Clock m_clock;

    bool m_bHostInfoSet = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    PixelFormat m_hostFormat {};
    std::string m_computerName;
    WindowHandle m_window = 0;
    std::string m_title;

    int m_nUpdateTarget = -1;
    // Guarded by the table mutex: an update is between BeginUpdate and EndUpdate,
    // and a probe waits for its end.
    bool m_bInUpdate = false;
    bool m_bProbePending = false;
    std::atomic<std::uint32_t> m_nBytesSinceProbe {0};
};

// The current transfer side (exported); set while a session's transfer side lives.
extern "C" __attribute__((visibility("default"))) CDataTransfer* g_pcThis;
