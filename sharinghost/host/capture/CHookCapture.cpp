#include "CHookCapture.h"

#include "CaptureMessages.h"
#include "ChangeRectMessage.h"
#include "XWindowQueries.h"

#include <X11/Xlib.h>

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
    const bool started = m_events.Start(
        m_display,
        [thread, message](const ScreenRect& r) {
            WPARAM w = 0;
            LPARAM l = 0;
            EncodeChangeRect(r, w, l);
            PostThreadMessage(thread, message, w, l);
        },
        [this](int, int) { NoteDisplayChange(); }, [this] { m_bCursorChanged = true; });
    if (!started) {
        Teardown();
        return -1;
    }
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
        OnUpdate();
    } else if (message == WM_CAPTURE_INIT_DONE) {
        ReportInit(kCaptureKindDamage);
        m_bFirstFullRefresh = true;
    } else if (message == WM_CAPTURE_FULL_REFRESH) {
        OnFullRefresh();
    } else if (message == m_nChangeRectMessage) {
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
    m_candidates = CRegion(m_buffers.Screen());
}

void CHookCapture::PollGrid()
{
    const ScreenRect screen = m_buffers.Screen();
    std::vector<int> rows;
    SampleGrid::Rows(screen, m_nPhase, rows);
    std::vector<std::pair<int, int>> points;
    SampleGrid::Points(screen, m_nPhase, points);
    const int bpp = m_buffers.BytesPerPixel();
    const std::size_t rowBytes = std::size_t(screen.Width()) * bpp;
    m_sampleRow.resize(rowBytes * rows.size());
    std::vector<std::uint32_t> samples;
    samples.reserve(points.size());
    std::size_t next = 0;
    // Only the sampled rows are read from the screen, all in one request.
    if (!m_grabber.GrabRows(rows, 0, screen.right, m_sampleRow.data()))
        return;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::uint8_t* row = m_sampleRow.data() + i * rowBytes;
        for (; next < points.size() && points[next].second == rows[i]; ++next) {
            std::uint32_t value = 0;
            for (int b = 0; b < bpp; ++b)
                value |= std::uint32_t(row[std::size_t(points[next].first) * bpp + b]) << (8 * b);
            samples.push_back(value);
        }
    }
    std::vector<std::size_t> changed;
    m_grid.Compare(m_nPhase, samples, changed);
    m_nPhase = (m_nPhase + 1) % SampleGrid::kPhases;
    if (changed.empty())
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
    for (std::size_t i : changed) {
        const auto [x, y] = points[i];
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

void CHookCapture::OnUpdate()
{
    PassDisplayChange();
    if (!m_bFullRefreshPending)
        PollGrid();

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

    GrabCandidates();
    if (!m_accumulatorA.Copied().IsEmpty()) {
        UpdateLists copies;
        m_accumulatorA.GetUpdateInfo(copies);
        for (const ScreenRect& r : copies.copied)
            m_buffers.MoveRect(r, copies.copyDx, copies.copyDy);
    }

    const CRegion updateCandidates = m_candidates;
    if (!updateCandidates.IsEmpty()) {
        if (m_bFullRefreshPending) {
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
    m_accumulatorA.Clear();
    m_accumulatorB.Clear();
    m_candidates.Clear();
    m_bFullRefreshPending = false;
}
