#pragma once

#include "CChangeAccumulator.h"
#include "CClippedChangeTracker.h"
#include "CScreenCapture.h"
#include "CVideoDriver.h"
#include "DamageRingReader.h"
#include "XScreenEventThread.h"

#include <atomic>
#include <memory>

// The ring back-end: the damage ring's writer keeps a framebuffer copy current and
// records where it changed; every cycle reads the new records and compares only
// those areas. No pixels are grabbed on the capture thread, and copies are off.
class CHookDirverCapture : public CScreenCapture {
public:
    CHookDirverCapture(const CaptureParams& params, std::string display);
    ~CHookDirverCapture() override;

    // Created and initialised; null when the ring cannot be set up (the caller
    // falls back to the damage back-end).
    static std::unique_ptr<CHookDirverCapture> GetInstance(const CaptureParams& params, const std::string& display);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int Init(int reserved) override;
    void Teardown() override;

    const CVideoDriver* Driver() const { return m_pDriver.get(); }
    // On a still screen, a few periods: the ring's writer and the event thread
    // wake the capture thread when something changes.
    int QuietPeriods() override;

private:
    int InitVideoDriver();
    void CompareCandidates();
    void FinishCycle();

    // Cursor shape and pointer motion only: the ring brings the damage.
    XScreenEventThread m_events;
    std::unique_ptr<CVideoDriver> m_pDriver;
    DamageRingReader m_reader;
    ScreenRect m_screen;
    CRegion m_candidates;
    // Records written since the last cycle (the writer wakes the thread once).
    std::atomic<bool> m_bRecordsWritten { false };
    bool m_bStill = false;
    CChangeAccumulator m_accumulator;
    CClippedChangeTracker m_tracker { m_accumulator, CRegion() };
};
