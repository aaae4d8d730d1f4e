#pragma once

#include "IShareHost.h"
#include "ThreadMessage.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// ShareHostState
enum ShareHostState : int {
    kHostLoaded = 1,
    kHostStarted = 2,
    kHostStopped = 3,
    kHostEnded = 4,
};

// The one host object of the process.
class CShareHost final : public IShareHost {
public:
    // Created on first use; the loader thread is the thread that creates it.
    static CShareHost* Instance();
    // Library load and unload.
    static void Attach(void* module);
    static void Detach();
    // The state of the host, 0 when there is none.
    static int CurrentState();

    void SetShareTarget(int unused1, WindowHandle window, std::uint32_t processId, int unused2) override;
    int Start(int useMirrorDriver) override;
    int Stop() override;
    int AddViewer(int id, IShareViewer* viewer) override;
    int RemoveViewer(int id) override;
    int ResetViewer(int id, int sendVersion) override;
    int OnViewerData(int id, const char* data, int length) override;
    int SetFrameRate(int fps) override;
    int SetMaskColors(int first, int second) override;
    int SetColorDepth(int bits) override;
    ~CShareHost() override;

    // A running share ended by itself (controller thread): state 4 and one
    // WM_HOST_SHARE_ENDED to the loader thread per entry into state 4.
    int ShareEnded();

    int State() const { return m_nState; }
    DWORD LoaderThreadId() const { return m_nLoaderThreadId; }

private:
    CShareHost();

    DWORD m_nLoaderThreadId;
    std::mutex m_mutex;
    std::atomic<int> m_nState {kHostLoaded};
    int m_nTargetFirst = 0;
    WindowHandle m_hTargetWindow = 0;
    std::uint32_t m_nTargetProcessId = 0;
    int m_nTargetLast = 0;
};
