/*
 * Turns each capture cycle's lists of changed and copied rectangles into one update for the
 * session, covering what is not shared and adding the cursor. Setup runs in order: InitDesktop
 * opens the connection, InitPixelFormat reads the format from it, and CreateDibSection sizes the
 * buffers from both. BuildUpdate then runs per cycle over those buffers and the remembered cursor
 * state. Atomic flags carry word of cursor, pointer and display changes to the capture thread,
 * which takes them with exchange, so several notices before a cycle count as one.
 */
#include "CScreenCapture.h"

#include "ShareMask.h"
#include "XWindowQueries.h"

#include <algorithm>

CScreenCapture::CScreenCapture(const CaptureParams& params, std::string display)
    : m_params(params)
    , m_display(std::move(display))
{
}

// Defined here because the header only forward-declares XWindowQueries, and unique_ptr needs the
// complete type to delete it.
CScreenCapture::~CScreenCapture() = default;

void CScreenCapture::SetMaskColors(std::uint32_t first, std::uint32_t second)
{
    m_nMaskColor1 = first;
    m_nMaskColor2 = second;
}

void CScreenCapture::Teardown()
{
    m_buffers.Release();
    // The window queries and the cursor reader were given this connection's Display pointer, so
    // both let go of it before the connection closes.
    m_pWindows.reset();
    m_cursor.Init(nullptr);
    m_connection.Close();
    m_bShapeFollowed = m_bPointerFollowed = false;
    m_bInitialised = false;
}

int CScreenCapture::InitDesktop()
{
    // A connection that is already open is kept, so a repeated call only refreshes what is derived
    // from it. An empty display name is passed on as null.
    if (!m_connection.Dpy() && !m_connection.Open(m_display.empty() ? nullptr : m_display.c_str()))
        return -1;
    m_pWindows = std::make_unique<XWindowQueries>(m_connection.Dpy());
    m_cursor.Init(m_connection.Dpy());
    const Window shared = m_params.window;
    m_bDesktop = shared == 0 || shared == m_connection.Root();
    m_nSharedPid = m_bDesktop ? 0 : m_pWindows->ProcessId(shared);
    return 0;
}

int CScreenCapture::InitPixelFormat()
{
    // Refuses depth 8 and any visual without true-colour masks, so no shift is
    // ever derived from a zero mask.
    return m_connection.ReadFormat(m_format) ? 0 : -1;
}

// Needs InitDesktop and InitPixelFormat first: the size comes from the connection and the bytes
// per pixel from the format.
bool CScreenCapture::CreateDibSection(std::size_t stride)
{
    return m_buffers.Allocate(m_connection.Width(), m_connection.Height(), m_format.BytesPerPixel(), stride);
}

void CScreenCapture::MaskChanged(const std::vector<ScreenRect>& changed)
{
    CRegion changedRegion;
    for (const ScreenRect& r : changed)
        changedRegion = changedRegion.Union(CRegion(r));
    std::vector<ShareMask::Window> windows;
    const Window sharedWindow = m_params.window;
    for (Window w : m_pWindows->TopLevelWindows()) {
        // Windows that are hidden, empty or whose geometry cannot be read neither cover nor extend
        // the shared area.
        ScreenRect rect;
        if (!m_pWindows->IsShown(w) || !m_pWindows->Geometry(w, rect) || rect.IsEmpty())
            continue;
        CRegion region(rect);
        std::vector<ScreenRect> shape;
        // A shaped window counts with its shape instead of its bounding rectangle, so what shows
        // through its cut-outs is not taken for the window.
        if (m_pWindows->ShapeRects(w, shape)) {
            region.Clear();
            for (const ScreenRect& s : shape)
                region = region.Union(CRegion(s));
        }
        // A window without _NET_WM_PID belongs to another process, unless it is the shared window itself.
        const std::uint32_t pid = m_pWindows->ProcessId(w);
        // The test against 0 matters when the shared window has no process id: two zeros would
        // compare equal and every window without an id would count as shared.
        const bool shared = w == sharedWindow || (m_nSharedPid != 0 && pid == m_nSharedPid);
        windows.push_back({ std::move(region), shared });
    }
    CRegion sharedRegion, covered;
    ShareMask::Regions(windows, sharedRegion, covered);
    ShareMask::Apply(m_buffers, changedRegion, sharedRegion, covered, m_nMaskColor1, m_nMaskColor2);
}

// Leaves the remembered serial alone, so asking for the shape here does not stop BuildUpdate from
// reporting it.
int CScreenCapture::GetCursorShape(CursorPixels& out)
{
    CursorImage image;
    if (!m_cursor.ReadImage(image))
        return -1;
    return CursorPixels::FromArgb(image, m_format, out) ? 0 : -1;
}

namespace {

std::vector<UpdateRect> ToUpdateRects(const std::vector<ScreenRect>& rects)
{
    std::vector<UpdateRect> out;
    out.reserve(rects.size());
    for (const ScreenRect& r : rects)
        out.push_back({ r.left, r.top, r.right, r.bottom });
    return out;
}

} // namespace

// The update holds bare pointers into local vectors, the cursor shape and the send buffer, so the
// local ones are valid only until the updateReady callback returns. Masking runs first, before the
// framebuffer is handed on.
void CScreenCapture::BuildUpdate(const UpdateLists& lists)
{
    if (!m_bDesktop)
        MaskChanged(lists.changed);
    const std::vector<UpdateRect> changed = ToUpdateRects(lists.changed);
    const std::vector<UpdateRect> copied = ToUpdateRects(lists.copied);
    UpdateInfo info {};
    info.copiedRects = copied.data();
    info.copiedCount = static_cast<int>(copied.size());
    info.copyDeltaX = lists.copyDx;
    info.copyDeltaY = lists.copyDy;
    info.changedRects = changed.data();
    info.changedCount = static_cast<int>(changed.size());
    info.framebuffer = m_buffers.Send();
    info.screenWidth = static_cast<std::uint16_t>(m_buffers.Width());
    info.screenHeight = static_cast<std::uint16_t>(m_buffers.Height());
    info.bitsPerPixel = static_cast<std::uint16_t>(m_format.bitsPerPixel);

    int x = 0, y = 0;
    bool askPointer = true;
    if (m_bPointerFollowed) {
        // The flag is cleared before the position is read, so motion arriving during the read sets
        // it again for the next cycle. Without motion the counter rises by one per cycle; from 0,
        // the 30th quiet cycle reads the position.
        askPointer = m_bPointerMoved.exchange(false) || ++m_nCyclesWithoutMotion >= kPointerCheckCycles;
        if (askPointer)
            m_nCyclesWithoutMotion = 0;
    }
    if (askPointer && m_cursor.PointerPosition(x, y) && (x != m_nLastCursorX || y != m_nLastCursorY)) {
        info.cursorMoved = true;
        m_nLastCursorX = x;
        m_nLastCursorY = y;
    }
    // The shape's serial stands in for the cursor handle.
    CursorImage image;
    // Declared outside the block below because cursorMask and cursorColour point into it until the
    // callback.
    CursorPixels shape;
    const bool mayHaveChanged = !m_bCursorShapeKnown || !m_bShapeFollowed || m_bCursorChanged.exchange(false);
    // A notification only permits a read; the serial decides whether the shape is new. After
    // ForgetCursorShape the same serial is sent again.
    if (mayHaveChanged && m_cursor.ReadImage(image) && (!m_bCursorShapeKnown || image.serial != m_nLastCursorSerial)) {
        m_nLastCursorSerial = image.serial;
        m_bCursorShapeKnown = true;
        if (CursorPixels::FromArgb(image, m_format, shape)) {
            info.cursorShapeChanged = true;
            info.hotSpotX = shape.hotX;
            info.hotSpotY = shape.hotY;
            info.cursorWidth = static_cast<std::uint16_t>(shape.width);
            info.cursorHeight = static_cast<std::uint16_t>(shape.height);
            info.cursorMask = shape.mask.data();
            info.cursorColour = shape.colour.data();
        }
    }
    // The last known position is filled in even when cursorMoved is false.
    info.cursorX = m_nLastCursorX;
    info.cursorY = m_nLastCursorY;
    m_bUpdateSent = info.copiedCount || info.changedCount || info.cursorMoved || info.cursorShapeChanged;
    if (m_bUpdateSent && m_params.updateReady)
        m_params.updateReady(&info);
}

void CScreenCapture::SetCursorFollowed(bool shape, bool pointer)
{
    m_bShapeFollowed = shape;
    m_bPointerFollowed = pointer;
    // Whatever happened before the notifications began is read once.
    m_bCursorChanged = true;
    m_bPointerMoved = true;
}

// Does nothing until SetWakeMessage has stored a nonzero message. It posts without waiting for the
// capture thread.
void CScreenCapture::Wake() const
{
    if (m_nWakeMessage)
        PostThreadMessage(m_nWakeThread, m_nWakeMessage, 0, 0);
}

// Skipped periods count as quiet cycles: after 5 quiet cycles, 10 skipped periods bring the count
// to 15, so the pointer check comes that much sooner.
void CScreenCapture::CountSkippedPeriods(WPARAM periods)
{
    // Bounded, so a long stall cannot overflow the count.
    m_nCyclesWithoutMotion += static_cast<int>(std::min<WPARAM>(periods, kPointerCheckCycles));
}

void CScreenCapture::ReportInit(int kind)
{
    // The session is told before the listener, and the listener is told even when no init callback
    // is set.
    if (m_format.bitsPerPixel > 15 && m_params.init)
        m_params.init(m_format.bitsPerPixel, m_format.redMax, m_format.greenMax, m_format.blueMax, m_format.redShift,
                      m_format.greenShift, m_format.blueShift, kind, m_buffers.Width(), m_buffers.Height());
    if (m_screenSizeListener)
        m_screenSizeListener(m_buffers.Width(), m_buffers.Height());
}

void CScreenCapture::ReportPixelFormat()
{
    if (m_format.bitsPerPixel > 15 && m_params.pixelFormat)
        m_params.pixelFormat(m_format.bitsPerPixel, m_format.redMax, m_format.greenMax, m_format.blueMax,
                             m_format.redShift, m_format.greenShift, m_format.blueShift);
}

void CScreenCapture::ReportScreenSize()
{
    if (m_params.screenSize)
        m_params.screenSize(static_cast<std::uint16_t>(m_buffers.Width()), static_cast<std::uint16_t>(m_buffers.Height()));
    if (m_screenSizeListener)
        m_screenSizeListener(m_buffers.Width(), m_buffers.Height());
}

void CScreenCapture::PassDisplayChange()
{
    // The flag is taken before the call, so a change arriving while the window handles this one
    // stays pending for the next pass.
    if (m_bDisplayChanged.exchange(false) && m_pHiddenWindow)
        m_pHiddenWindow->OnDisplayChange();
}
