#pragma once

#include "CaptureParams.h"
#include "ICaptureBackend.h"
#include "ICaptureObject.h"
#include "IDisplayChangeSink.h"
#include "ThreadMessage.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// Owns the capture thread and the capture object running on it. One per process
// while a share runs; a new start after a stop builds a new one.
class CCaptureController : public IDisplayChangeSink {
public:
    static CCaptureController* Instance(); // created on first use
    static CCaptureController* Existing(); // null when none

    int SetParams(const CaptureParams* params);
    int StartCapture();
    int RequestFullRefresh();
    // The period belongs to this controller: a rate set before the start holds
    // for it, and the next share's new controller starts again at the default.
    void SetPeriod(std::uint16_t milliseconds);
    std::uint16_t Period() const { return m_nPeriod.load(); }
    static constexpr std::uint16_t kDefaultPeriod = 33;
    void SetMaskColors(std::uint32_t first, std::uint32_t second);
    // Stops the capture thread and deletes the controller.
    static void Destroy();

    int State() const { return m_nState; }
    DWORD CaptureThreadId() const { return m_nCaptureThreadId; }
    // The back-end used for the next capture object (null: DefaultCaptureBackend()).
    static void SetBackend(ICaptureBackend* backend);
    static ICaptureBackend& Backend();

    // Called on the capture thread after every capture cycle, under the capture mutex.
    static void SetCycleHook(void (*hook)());
    // Asked there too: whether something waits that only a cycle sends; while it
    // does, the thread runs every period even on a still screen.
    static void SetWaitingCheck(bool (*check)());

    // IDisplayChangeSink: the hidden window's display notifications.
    void OnDisplayChange() override;
    void OnPaletteChange() override;

private:
    CCaptureController() = default;
    ~CCaptureController() override;

    int CreateCaptureObject();
    void CaptureThread();
    // skipped: whole periods that passed since the last cycle without one.
    void RunCycle(DWORD skipped);

    std::mutex m_captureMutex;
    std::unique_ptr<ICaptureObject> m_pCapture;
    std::thread m_thread;
    CaptureParams m_params {};
    std::atomic<int> m_nState {0};
    std::atomic<bool> m_bQuit {false};
    bool m_bFullRefresh = false;
    std::mutex m_startMutex;
    std::condition_variable m_startCondition;
    bool m_bStartReported = false;
    std::atomic<std::uint16_t> m_nPeriod {kDefaultPeriod};
    std::atomic<bool> m_bDisplayChangePending {false};
    std::atomic<DWORD> m_nCaptureThreadId {0};
    std::uint32_t m_nMaskFirst = 214;
    std::uint32_t m_nMaskSecond = 82;
};
