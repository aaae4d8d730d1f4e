#include "CHookCapture.h"

#include "CaptureMessages.h"
#include "ChangeRectMessage.h"
#include "XWindowQueries.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace {
// The damage back-end's kind in the init report.
constexpr int kCaptureKindDamage = 2;
} // namespace

CHookCapture::CHookCapture(const CaptureParams& params, std::string display)
    : CScreenCapture(params, std::move(display))
{
}

CHookCapture::~CHookCapture()
{
    Teardown();
}

std::unique_ptr<CHookCapture> CHookCapture::GetInstance(const CaptureParams& params, const std::string& display)
{
    auto capture = std::make_unique<CHookCapture>(params, display);
    if (capture->Init(0) != 0)
        return nullptr;
    return capture;
}

int CHookCapture::Init(int)
{
    if (m_bInitialised)
        return -1;
    if (InitDesktop() != 0 || !m_grabber.Init(m_connection) || InitPixelFormat() != 0
        || !CreateDibSection(m_grabber.ScreenStride())) {
        Teardown();
        return -1;
    }
    m_buffers.SetSegments(4);
    // XDamage stands in for the hook library: its rectangles reach this thread as
    // thread messages, RandR's size changes as a flag the next cycle passes on.
    EnsureThreadQueue();
    m_nCaptureThread = GetCurrentThreadId();
    m_nChangeRectMessage = RegisterWindowMessage(kChangeRectMessageName);
    m_nMouseMessage = RegisterWindowMessage(kMouseMessageName);
    const DWORD thread = m_nCaptureThread;
    const UINT message = m_nChangeRectMessage;
    // Pointer motion and cursor changes wake a capture thread that waits out a
    // still screen with the mouse message, which the handler ignores.
    SetWakeMessage(thread, m_nMouseMessage);
    const bool started = m_events.Start(
        m_display,
        [thread, message](const ScreenRect& r) {
            WPARAM w = 0;
            LPARAM l = 0;
            EncodeChangeRect(r, w, l);
            PostThreadMessage(thread, message, w, l);
        },
        [this](int, int) { NoteDisplayChange(); }, [this] { NoteCursorChange(); }, [this] { NotePointerMotion(); });
    if (!started) {
        Teardown();
        return -1;
    }
    SetCursorFollowed(m_events.FollowsCursor(), m_events.FollowsPointer());
    // Every phase is due at the first cycle, which fills the sample tables.
    for (int& age : m_nPhaseAge)
        age = SampleGrid::kPhases;
    const CRegion screen(m_buffers.Screen());
    m_trackerA.SetClip(screen);
    m_trackerB.SetClip(screen);
    m_bInitialised = true;
    return 0;
}

void CHookCapture::Teardown()
{
    m_events.Stop();
    m_grabber.Release();
    m_nPhase = 0;
    m_bDamageSeen = false;
    m_bStill = false;
    // Sample tables belong to one screen size; the next init fills them again.
    m_grid.Reset();
    m_move.Reset();
    m_accumulatorA.Clear();
    m_accumulatorB.Clear();
    m_candidates.Clear();
    CScreenCapture::Teardown();
}

bool CHookCapture::GrabRect(const ScreenRect& rect)
{
    return m_grabber.Grab(rect, m_buffers.Capture(), m_buffers.CaptureStride());
}

LRESULT CHookCapture::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_bInitialised)
        return 0;
    m_accumulatorA.SetCopyEnabled(1);
    m_accumulatorB.SetCopyEnabled(1);
    const CRegion screen(m_buffers.Screen());
    m_trackerA.SetClip(screen);
    m_trackerB.SetClip(screen);

    if (message == WM_CAPTURE_UPDATE) {
        // Skipped periods count as cycles for the grid's phases and the pointer.
        const int skipped = static_cast<int>(std::min<WPARAM>(wParam, SampleGrid::kPhases));
        for (int& age : m_nPhaseAge)
            age += skipped;
        CountSkippedPeriods(wParam);
        OnUpdate();
    } else if (message == WM_CAPTURE_INIT_DONE) {
        ReportInit(kCaptureKindDamage);
        m_bFirstFullRefresh = true;
    } else if (message == WM_CAPTURE_FULL_REFRESH) {
        OnFullRefresh();
    } else if (message == m_nChangeRectMessage) {
        m_bDamageSeen = true;
        ++m_nDamageMessages;
        if (!m_bSuppressDamage) {
            const ScreenRect r = DecodeChangeRect(wParam, lParam).Intersect(m_buffers.Screen());
            if (!r.IsEmpty())
                m_candidates = m_candidates.Union(CRegion(r));
        }
    } else if (message == WM_CAPTURE_PALETTE) {
        Teardown();
        if (Init(0) == 0)
            ReportPixelFormat();
    } else if (message == WM_CAPTURE_SCREEN_SIZE) {
        Teardown();
        if (Init(0) == 0)
            ReportScreenSize();
    }
    return 0;
}

void CHookCapture::OnFullRefresh()
{
    if (m_bFirstFullRefresh) {
        if (m_params.fullRefresh)
            m_params.fullRefresh();
        ResetCursor();
        ForgetCursorShape();
        m_bFirstFullRefresh = false;
    } else {
        m_bFullRefreshPending = true;
    }
    // Every full refresh sends the whole screen. The viewers' pictures and the
    // first send buffer both start black, so comparing alone would leave out
    // whatever is black on the screen; for a window share that is the fill
    // outside the window, and a viewer would crop a half-filled picture.
    m_bWholeScreenDue = true;
    m_candidates = CRegion(m_buffers.Screen());
}

int CHookCapture::QuietPeriods()
{
    // Damage arrives as messages, which end the wait; the grid's next pass and the
    // pointer's occasional check (for warps, which move it without motion) are the
    // only things the thread must wake for by itself.
    if (!m_bInitialised || !m_bStill || !CursorFollowed())
        return 0;
    int oldest = 0;
    for (int age : m_nPhaseAge)
        oldest = std::max(oldest, age);
    return std::max(0, std::min(SampleGrid::kPhases - 1 - oldest, kPointerCheckCycles - 1 - m_nCyclesWithoutMotion));
}

void CHookCapture::PollGrid()
{
    // The grid is the safety net under XDamage, which reports whatever the server
    // draws. While damage arrives, one phase a cycle as usual. On a still screen
    // that would cost a round trip every cycle for nothing, so then all eight
    // phases are read together, in one request, once any phase is eight cycles
    // old: every grid position is still revisited within eight cycles.
    for (int& age : m_nPhaseAge)
        ++age;
    if (m_bDamageSeen) {
        SamplePhases({ m_nPhase });
        m_nPhaseAge[m_nPhase] = 0;
        m_nPhase = (m_nPhase + 1) % SampleGrid::kPhases;
    }
    m_bDamageSeen = false;
    bool due = false;
    for (int age : m_nPhaseAge)
        due = due || age >= SampleGrid::kPhases;
    if (!due)
        return;
    std::vector<int> all;
    for (int p = 0; p < SampleGrid::kPhases; ++p) {
        all.push_back(p);
        m_nPhaseAge[p] = 0;
    }
    SamplePhases(all);
}

void CHookCapture::SamplePhases(const std::vector<int>& phases)
{
    const ScreenRect screen = m_buffers.Screen();
    const int bpp = m_buffers.BytesPerPixel();
    const std::size_t rowBytes = std::size_t(screen.Width()) * bpp;
    // The phases' rows are disjoint (each phase has its own offset within the
    // 32-pixel cell), so they are read one phase after the other.
    std::vector<int> rows, phaseRows;
    std::vector<std::size_t> firstRow;
    for (int phase : phases) {
        SampleGrid::Rows(screen, phase, phaseRows);
        firstRow.push_back(rows.size());
        rows.insert(rows.end(), phaseRows.begin(), phaseRows.end());
    }
    m_sampleRow.resize(rowBytes * rows.size());
    // Only the sampled rows are read from the screen, all in one request.
    if (!m_grabber.GrabRows(rows, 0, screen.right, m_sampleRow.data()))
        return;
    std::vector<std::pair<int, int>> changedPoints;
    std::vector<std::pair<int, int>> points;
    std::vector<std::uint32_t> samples;
    std::vector<std::size_t> changed;
    for (std::size_t n = 0; n < phases.size(); ++n) {
        SampleGrid::Points(screen, phases[n], points);
        samples.clear();
        samples.reserve(points.size());
        std::size_t row = firstRow[n];
        for (std::size_t i = 0; i < points.size(); ++i) {
            while (rows[row] != points[i].second)
                ++row;
            const std::uint8_t* pixel = m_sampleRow.data() + row * rowBytes + std::size_t(points[i].first) * bpp;
            std::uint32_t value = 0;
            for (int b = 0; b < bpp; ++b)
                value |= std::uint32_t(pixel[b]) << (8 * b);
            samples.push_back(value);
        }
        m_grid.Compare(phases[n], samples, changed);
        for (std::size_t i : changed)
            changedPoints.push_back(points[i]);
    }
    if (changedPoints.empty())
        return;
    // The windows under the changed samples join the candidates whole.
    struct Shown {
        Window window;
        ScreenRect rect;
    };
    std::vector<Shown> stack;
    for (Window w : m_pWindows->TopLevelWindows()) {
        ScreenRect r;
        if (m_pWindows->IsShown(w) && m_pWindows->Geometry(w, r))
            stack.push_back({ w, r });
    }
    for (const auto& [x, y] : changedPoints) {
        for (const Shown& s : stack) {
            if (s.rect.Contains(x, y)) {
                const ScreenRect r = s.rect.Intersect(screen);
                if (!r.IsEmpty())
                    m_candidates = m_candidates.Union(CRegion(r));
                break;
            }
        }
    }
}

void CHookCapture::GrabCandidates()
{
    m_candidates = m_candidates.Intersect(CRegion(m_buffers.Screen()));
    ScreenRect run;
    bool open = false;
    for (const ScreenRect& r : m_candidates.Rects()) {
        if (open && r.top <= run.bottom) {
            run = { std::min(run.left, r.left), std::min(run.top, r.top), std::max(run.right, r.right),
                    std::max(run.bottom, r.bottom) };
            continue;
        }
        if (open)
            GrabRect(run);
        run = r;
        open = true;
    }
    if (open)
        GrabRect(run);
}

void CHookCapture::DetectFocusMove()
{
    Window focus = m_pWindows->FocusWindow();
    ScreenRect rect;
    // The focus window is a top-level one: one request gives its state and place.
    bool viewable = false;
    const bool shown = focus && m_pWindows->TopLevelPlacement(focus, viewable, rect) && viewable;
    ScreenRect destination;
    int dx = 0, dy = 0;
    if (m_move.Detect(static_cast<std::uint32_t>(focus), shown, rect, m_buffers.Screen(), destination, dx, dy)) {
        const CRegion moved(destination);
        m_trackerA.AddCopied(moved, dx, dy);
        m_trackerB.AddCopied(moved, dx, dy);
        // The destination is grabbed and compared too, so pixels that changed on the
        // way arrive as well.
        m_candidates = m_candidates.Union(moved);
    }
}

void CHookCapture::OnUpdate()
{
    PassDisplayChange();
    if (!m_bFullRefreshPending)
        PollGrid();

    // A moved window shows as damage or as changed samples; on a cycle with neither the
    // focus window has not moved, so a still screen costs no window queries.
    if (!m_candidates.IsEmpty())
        DetectFocusMove();

    GrabCandidates();
    if (!m_accumulatorA.Copied().IsEmpty()) {
        UpdateLists copies;
        m_accumulatorA.GetUpdateInfo(copies);
        for (const ScreenRect& r : copies.copied)
            m_buffers.MoveRect(r, copies.copyDx, copies.copyDy);
    }

    const CRegion updateCandidates = m_candidates;
    m_bStill = updateCandidates.IsEmpty() && !m_bFullRefreshPending;
    if (!updateCandidates.IsEmpty()) {
        if (m_bWholeScreenDue) {
            // Resent whole; the send buffer takes the fresh pixels first, so what
            // changed in this cycle is not lost.
            CRegion ignored;
            m_buffers.CompareRegion(ignored, updateCandidates);
            m_trackerB.AddChanged(updateCandidates);
        } else {
            CRegion differing;
            m_buffers.CompareRegion(differing, updateCandidates);
            if (!differing.IsEmpty())
                m_trackerB.AddChanged(differing);
        }
    }
    if (m_bFullRefreshPending) {
        if (m_params.fullRefresh)
            m_params.fullRefresh();
        ResetCursor();
        ForgetCursorShape();
    }
    UpdateLists lists;
    m_accumulatorB.GetUpdateInfo(lists);
    BuildUpdate(lists);
    m_bStill = m_bStill && !m_bUpdateSent;
    m_accumulatorA.Clear();
    m_accumulatorB.Clear();
    m_candidates.Clear();
    m_bFullRefreshPending = false;
    m_bWholeScreenDue = false;
}
