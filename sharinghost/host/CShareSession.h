#pragma once

#include "CDataTransfer.h"
#include "ThreadMessage.h"
#include "UpdateEncoder.h"
#include "UpdateInfo.h"
#include "WindowHandle.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

// The session a start builds: update glue, transfer side, controller thread and
// the callbacks through which the capture and the viewers reach it. One per
// process, from a start to the next stop.
class CShareSession {
public:
    static CShareSession* Instance(); // created on first use
    static CShareSession* Existing();

    int Start(std::uint32_t processId, const char* title, void* module, WindowHandle window, int useMirrorDriver);
    // Stops and deletes the session.
    static int Stop();
    // Refused (-1, period kept) for 0; above 1000 fps the period is 1 ms.
    static int SetFrameRate(int fps);
    int SetColorDepth(int bits);
    bool IsPointOnShare(int x, int y);
    void RestoreWindows(WindowHandle window);

    CDataTransfer* Transfer() { return m_pTransfer.get(); }
    UpdateEncoder* Encoder() { return m_pEncoder; }
    int SessionState() const { return m_nState; }
    WindowHandle SharedWindow() const { return m_hWindow; }

    // Capture callbacks (capture thread).
    static void OnUpdateReady(const UpdateInfo* info);
    static void OnCaptureInit(int bitsPerPixel, int redMax, int greenMax, int blueMax, int redShift, int greenShift,
                              int blueShift, int kind, int width, int height);
    static void OnPixelFormatChanged(int bitsPerPixel, int redMax, int greenMax, int blueMax, int redShift,
                                     int greenShift, int blueShift);
    static void OnScreenSizeChanged(std::uint16_t width, std::uint16_t height);
    static void OnFullRefresh();
    static void OnCaptureError(int code);
    // After a capture cycle: areas a viewer missed go out even when nothing new changed.
    static void OnCaptureCycle();
    // Whether areas or the cursor wait for the next cycle (the capture thread keeps its period).
    static bool HasWaitingAreas();

    // Levels follow the measured bandwidth (on by default); off keeps them where the
    // start and SetColorDepth put them.
    static void SetBandwidthAdaptation(bool on);

private:
    CShareSession();
    ~CShareSession();

    void EnumerateProcessWindows(std::uint32_t processId);
    void EndShare();
    void ControllerThread();
    bool StartControllerThread();

    std::unique_ptr<CDataTransfer> m_pTransfer;
    UpdateEncoder* m_pEncoder = nullptr;
    PixelFormat m_localFormat {};
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::atomic<int> m_nState {0};
    std::atomic<int> m_nUpdateMode {0};
    WindowHandle m_hWindow = 0;
    std::string m_title;
    std::string m_computerName;
    void* m_module = nullptr;
    std::thread m_controllerThread;
    std::atomic<DWORD> m_nControllerThreadId {0};
    // The capture's last update: its send buffer stays valid until the next init or
    // format report, so missed areas can be encoded from it between updates.
    UpdateInfo m_lastUpdate {};
    bool m_bLastUpdateValid = false;
    bool m_bUpdatedThisCycle = false;
};
