#include "CHookDirverCapture.h"

#include "CaptureMessages.h"
#include "TileCut.h"

#include <algorithm>

namespace {
// The ring back-end's kind in the init report.
constexpr int kCaptureKindRing = 1;
// Half a row per compared segment with this back-end.
constexpr int kRingSegments = 2;
// However still the screen, a cycle runs at least this often.
constexpr int kQuietPeriods = 7;
// Copies are off here, so a moved window comes back as one changed rectangle that
// spans the window and the strip it uncovered. The encoder picks its form per
// rectangle from the colours in it: across both, the window loses its cheap few-colour
// form and every pixel costs a byte to deflate. Cut on this grid, the inside of the
// window keeps its own colours. 128 × 128 is the encoder's smallest piece at any
// level, so it never cuts a tile again into strips as wide as the window.
constexpr int kChangedTile = 128;
} // namespace

CHookDirverCapture::CHookDirverCapture(const CaptureParams& params, std::string display)
    : CScreenCapture(params, std::move(display))
{
}

CHookDirverCapture::~CHookDirverCapture()
{
    Teardown();
}

std::unique_ptr<CHookDirverCapture> CHookDirverCapture::GetInstance(const CaptureParams& params,
                                                                    const std::string& display)
{
    auto capture = std::make_unique<CHookDirverCapture>(params, display);
    if (capture->Init(0) != 0)
        return nullptr;
    // The driver's watch thread only runs on OS class 1; here it would end at once,
    // so none is started and the ring is read at every cycle.
    return capture;
}

int CHookDirverCapture::InitVideoDriver()
{
    m_pDriver = std::make_unique<CVideoDriver>(m_display);
    m_pDriver->Start(0, 0, m_connection.Width(), m_connection.Height(), m_format.bitsPerPixel, [this] {
        if (!m_bRecordsWritten.exchange(true))
            Wake();
    });
    if (!m_pDriver->IsMapped()) {
        m_pDriver.reset();
        return 0;
    }
    return 1;
}

int CHookDirverCapture::Init(int)
{
    if (m_bInitialised)
        return -1;
    // The mouse message, which the handler ignores, wakes a thread that waits out a still screen.
    EnsureThreadQueue();
    SetWakeMessage(GetCurrentThreadId(), RegisterWindowMessage(kMouseMessageName));
    if (InitDesktop() != 0 || InitPixelFormat() != 0 || InitVideoDriver() != 1) {
        Teardown();
        return -1;
    }
    const int width = m_connection.Width(), height = m_connection.Height();
    // The capture buffer is the ring's framebuffer: packed rows, read only.
    if (!m_buffers.Attach(const_cast<std::uint8_t*>(m_pDriver->Framebuffer()), width, height,
                          m_format.BytesPerPixel(), std::size_t(width) * m_format.BytesPerPixel())
        || !m_reader.Attach(m_pDriver->Ring(), m_pDriver->MappedSize())) {
        Teardown();
        return -1;
    }
    // Without the thread (no second connection) every cycle asks for the cursor.
    if (m_events.Start(m_display, nullptr, nullptr, [this] { NoteCursorChange(); }, [this] { NotePointerMotion(); }))
        SetCursorFollowed(m_events.FollowsCursor(), m_events.FollowsPointer());
    m_buffers.SetSegments(kRingSegments);
    m_screen = m_buffers.Screen();
    m_accumulator.SetCopyEnabled(0);
    m_tracker.SetClip(CRegion(m_screen));
    m_candidates = CRegion(m_screen);
    m_bInitialised = true;
    return 0;
}

void CHookDirverCapture::Teardown()
{
    m_bInitialised = false;
    m_events.Stop();
    m_reader.Attach(nullptr, 0);
    m_buffers.Release();
    m_pDriver.reset();
    m_accumulator.Clear();
    m_candidates.Clear();
    CScreenCapture::Teardown();
}

int CHookDirverCapture::QuietPeriods()
{
    if (!m_bInitialised || !m_bStill || !CursorFollowed())
        return 0;
    return std::max(0, std::min(kQuietPeriods, kPointerCheckCycles - 1 - m_nCyclesWithoutMotion));
}

void CHookDirverCapture::CompareCandidates()
{
    m_candidates = m_candidates.Intersect(CRegion(m_screen));
    const CRegion t = m_candidates;
    m_candidates.Clear();
    if (t.IsEmpty())
        return;
    CRegion differing;
    m_buffers.CompareRegion(differing, t);
    if (!differing.IsEmpty())
        m_tracker.AddChanged(differing);
}

void CHookDirverCapture::FinishCycle()
{
    UpdateLists lists;
    m_accumulator.GetUpdateInfo(lists);
    lists.changed = CutIntoTiles(lists.changed, kChangedTile);
    BuildUpdate(lists);
    m_accumulator.Clear();
}

LRESULT CHookDirverCapture::HandleMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (!m_bInitialised)
        return 0;
    if (message == WM_CAPTURE_INIT_DONE) {
        ReportInit(kCaptureKindRing);
    } else if (message == WM_CAPTURE_UPDATE) {
        CountSkippedPeriods(wParam);
        PassDisplayChange();
        m_bRecordsWritten = false;
        m_reader.Read(m_screen, m_candidates, m_tracker);
        m_bStill = m_candidates.IsEmpty();
        CompareCandidates();
        FinishCycle();
        m_bStill = m_bStill && !m_bUpdateSent;
    } else if (message == WM_CAPTURE_FULL_REFRESH) {
        // The whole screen goes, whatever compares equal: the viewers' pictures
        // start black, and for a window share the fill outside the window must
        // reach them too. Pending records are skipped.
        m_tracker.AddChanged(CRegion(m_screen));
        if (const std::uint32_t counter = m_reader.Counter())
            m_reader.SetLastRead(counter);
        CompareCandidates();
        m_buffers.CopyAllToSend();
        if (m_params.fullRefresh)
            m_params.fullRefresh();
        ResetCursor();
        ForgetCursorShape();
        FinishCycle();
    } else if (message == WM_CAPTURE_SCREEN_SIZE || message == WM_CAPTURE_PALETTE) {
        Teardown();
        if (Init(0) != 0)
            return 0;
        if (message == WM_CAPTURE_SCREEN_SIZE)
            ReportScreenSize();
        else
            ReportPixelFormat();
    }
    return 0;
}
