#pragma once

#include "CChangeAccumulator.h"
#include "CClippedChangeTracker.h"
#include "CScreenCapture.h"
#include "MoveDetector.h"
#include "SampleGrid.h"
#include "XScreenEventThread.h"
#include "XShmGrabber.h"

#include <atomic>
#include <memory>

// The default back-end: XDamage reports where pixels changed (posted to the capture
// thread as "datacapture.changerect.update"), a sampling grid catches what it
// misses, and a moved focus window travels as a copy. Areas are grabbed with XShm,
// compared with what was sent, and handed on once per cycle.
class CHookCapture : public CScreenCapture {
public:
    CHookCapture(const CaptureParams& params, std::string display);
    ~CHookCapture() override;

    // Created, parameters copied, initialised; null when init fails.
    static std::unique_ptr<CHookCapture> GetInstance(const CaptureParams& params, const std::string& display);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int Init(int reserved) override;
    void Teardown() override;
    // Slot 5: the rectangle's pixels from the screen into the capture buffer.
    bool GrabRect(const ScreenRect& rect);
    // On a still screen, the periods until the grid's next pass is due.
    int QuietPeriods() override;

    // For tests: drop XDamage's rectangles, so only the grid finds changes.
    void SuppressDamage(bool suppress) { m_bSuppressDamage = suppress; }
    UINT ChangeRectMessage() const { return m_nChangeRectMessage; }

    // For tests: change-rectangle messages handled so far, suppressed ones included.
    std::uint64_t DamageMessages() const { return m_nDamageMessages; }

private:
    void OnUpdate();
    void OnFullRefresh();
    void PollGrid();
    void SamplePhases(const std::vector<int>& phases);
    void DetectFocusMove();
    void GrabCandidates();

    XShmGrabber m_grabber;
    XScreenEventThread m_events;
    DWORD m_nCaptureThread = 0;
    UINT m_nChangeRectMessage = 0;
    UINT m_nMouseMessage = 0;
    std::atomic<bool> m_bSuppressDamage { false };

    SampleGrid m_grid;
    int m_nPhase = 0;
    // Damage seen since the last cycle (even if suppressed): the screen is busy.
    bool m_bDamageSeen = false;
    // The last cycle found nothing and sent nothing.
    bool m_bStill = false;
    std::uint64_t m_nDamageMessages = 0;
    // Cycles since each phase was last sampled.
    int m_nPhaseAge[SampleGrid::kPhases] = {};
    std::vector<std::uint8_t> m_sampleRow;
    MoveDetector m_move;

    // A: copies only, keeps the send buffer in step with them; B: what viewers get.
    CChangeAccumulator m_accumulatorA;
    CChangeAccumulator m_accumulatorB;
    CClippedChangeTracker m_trackerA { m_accumulatorA, CRegion() };
    CClippedChangeTracker m_trackerB { m_accumulatorB, CRegion() };
    CRegion m_candidates;
    bool m_bFullRefreshPending = false;
    bool m_bFirstFullRefresh = false;
    // The next cycle sends the whole screen, whatever compares equal (set by a full refresh).
    bool m_bWholeScreenDue = false;
};
