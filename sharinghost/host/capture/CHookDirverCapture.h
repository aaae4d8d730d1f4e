#pragma once

#include "CChangeAccumulator.h"
#include "CClippedChangeTracker.h"
#include "CScreenCapture.h"
#include "CVideoDriver.h"
#include "DamageRingReader.h"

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

private:
    int InitVideoDriver();
    void CompareCandidates();
    void FinishCycle();

    std::unique_ptr<CVideoDriver> m_pDriver;
    DamageRingReader m_reader;
    ScreenRect m_screen;
    CRegion m_candidates;
    CChangeAccumulator m_accumulator;
    CClippedChangeTracker m_tracker { m_accumulator, CRegion() };
};
