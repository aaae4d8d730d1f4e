/*
 * Turns calls arriving by dispatch id into typed calls on the control, and keeps its picture, its
 * animation thread and its size in step. LoadImage sets all three; the animator exists only while
 * an animated picture is loaded and its thread could be started, so the other methods check for
 * it. Painting is indirect: DrawGIF only reports a changed view, and OnDraw later asks the
 * animator which frame is current.
 */
#include "CFerloObject.h"

#include <QPainter>

namespace {

// The five flags of the registration's MiscStatus (131473).
constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                              OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
static_assert(kMiscStatus == 131473);

// The pointer must have been a CFerloObject* when it became void*: a static_cast back from void*
// does not adjust for base classes.
CFerloObject* Self(void* self)
{
    return static_cast<CFerloObject*>(self);
}

// Each row gives id, name, number of arguments and the call. An argument of the wrong type ends
// the call before the control is touched.
constexpr DispatchEntry kDispatch[] = {
    {DISPID_FERLO_TEST, "test", 0, [](void* self, const DispatchArguments&, VARIANT*) { return Self(self)->test(); }},
    {DISPID_FERLO_SETNEWSIZE, "SetNewSize", 2,
     [](void* self, const DispatchArguments& args, VARIANT*) {
         std::int32_t cx = 0, cy = 0;
         if (!args.Long(0, cx) || !args.Long(1, cy))
             return DISP_E_TYPEMISMATCH;
         return Self(self)->SetNewSize(cx, cy);
     }},
    {DISPID_FERLO_LOADIMAGE, "LoadImage", 1,
     [](void* self, const DispatchArguments& args, VARIANT*) {
         BSTR name = nullptr;
         if (!args.String(0, name))
             return DISP_E_TYPEMISMATCH;
         return Self(self)->LoadImage(name);
     }},
    {DISPID_FERLO_SETPAUSE, "SetPause", 1,
     [](void* self, const DispatchArguments& args, VARIANT*) {
         VARIANT_BOOL pause = VARIANT_FALSE;
         if (!args.Bool(0, pause))
             return DISP_E_TYPEMISMATCH;
         return Self(self)->SetPause(pause);
     }},
    {DISPID_FERLO_DRAWGIF, "DrawGIF", 0,
     [](void* self, const DispatchArguments&, VARIANT*) { return Self(self)->DrawGIF(); }},
    // Declared without out or retval: the caller passes the place by reference.
    {DISPID_FERLO_ISANIMATEDGIF, "IsAnimatedGIF", 1,
     [](void* self, const DispatchArguments& args, VARIANT*) {
         VARIANT_BOOL* place = nullptr;
         if (!args.BoolReference(0, place))
             return DISP_E_TYPEMISMATCH;
         return Self(self)->IsAnimatedGIF(place);
     }},
};

} // namespace

CFerloObject::CFerloObject(AnimationClock& clock)
    : DualControl(CLSID_FerloObject, kMiscStatus, /*windowOnly=*/true), m_clock(clock)
{
}

CFerloObject::~CFerloObject()
{
    // The thread ends first (a paused one at once), then the frames go.
    m_animator.reset();
}

std::span<const DispatchEntry> CFerloObject::Dispatch()
{
    return kDispatch;
}

HRESULT CFerloObject::test()
{
    return S_OK;
}

HRESULT CFerloObject::SetNewSize(std::int32_t cx, std::int32_t cy)
{
    SetControlSize(cx, cy);
    return S_OK;
}

// A null name is loaded as an empty path. Only an animated picture gets a thread; if that cannot
// start, the result is S_FALSE and the picture stays on its first frame.
HRESULT CFerloObject::LoadImage(BSTR FileName)
{
    // A second picture replaces the first: its thread ends before the frames
    // it reads go.
    m_animator.reset();
    // A pause belongs to the picture it was set on and does not carry over to the next.
    m_bPaused = VARIANT_FALSE;
    m_picture = PictureFrames::Load(FileName ? QString::fromUtf16(FileName) : QString());
    const QSize size = m_picture.Size();
    SetNewSize(size.width(), size.height());
    if (!Animated())
        return S_OK;
    m_animator = std::make_unique<FrameAnimator>(m_picture.Delays(), m_clock);
    if (!m_animator->Start()) {
        m_animator.reset();
        return S_FALSE;
    }
    return S_OK;
}

// Any value but zero pauses, so 1 works as well as VARIANT_TRUE. Resuming reaches the animator
// only after a pause.
HRESULT CFerloObject::SetPause(VARIANT_BOOL pause)
{
    if (!Animated() || !m_animator)
        return S_OK;
    if (pause) {
        m_animator->SetPaused(true);
        m_bPaused = VARIANT_TRUE;
    } else if (m_bPaused) {
        m_animator->SetPaused(false);
        m_bPaused = VARIANT_FALSE;
    }
    return S_OK;
}

HRESULT CFerloObject::DrawGIF()
{
    if (Animated())
        FireViewChange();
    return S_OK;
}

HRESULT CFerloObject::IsAnimatedGIF(VARIANT_BOOL* Result)
{
    if (!Result)
        return E_POINTER;
    *Result = Animated() ? 1 : 0;
    return S_OK;
}

// Without an animator the picture stands at frame 0.
unsigned CFerloObject::FrameIndex() const
{
    return m_animator ? m_animator->FrameIndex() : 0;
}

HRESULT CFerloObject::OnDraw(QPainter& painter, const QRect& bounds)
{
    if (m_picture.Empty())
        return S_FALSE;
    const unsigned index = FrameIndex();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scales the frame to the bounds. An index past the end falls back to the first frame: with 4
    // frames, index 4 draws frame 0.
    painter.drawImage(QRectF(bounds), m_picture.Frame(index < m_picture.FrameCount() ? index : 0));
    return S_OK;
}
