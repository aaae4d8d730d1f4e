/*
 * Keeps the state of an embedded control: its container's sites, its HIMETRIC extent, its pixel
 * rectangle and whether it is active. DoVerb picks the mode: with a parent it makes a child widget
 * whose paint events reach OnDraw, without one the container calls Draw, which ends in the same
 * OnDraw. Size changes and repaint requests then go to the widget, the in-place site or both,
 * depending on what exists.
 */
#include "OleControl.h"

#include "Himetric.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

QRect ToQRect(const RECT& r)
{
    // Built from a size because RECT's right and bottom are exclusive: left 10 and right 30 make a
    // width of 20, while QRect's two-point constructor would make it 21.
    return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

// The control's own window: a child of the container's widget that paints
// through the control.
class ControlWidget final : public QWidget
{
public:
    ControlWidget(OleControl& control, QWidget* parent) : QWidget(parent), m_control(control)
    {
        // Tells Qt that painting may leave pixels uncovered, so what lies behind the widget shows
        // there instead of stale content.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_control.OnDraw(painter, rect());
    }

private:
    OleControl& m_control;
};

} // namespace

OleControl::OleControl(const CLSID& clsid, DWORD miscStatus, bool windowOnly)
    : m_clsid(clsid), m_miscStatus(miscStatus), m_windowOnly(windowOnly)
{
}

OleControl::~OleControl()
{
    // The widget holds a plain reference to this control and its parent could keep it alive
    // longer, so it must go first.
    Deactivate();
}

void OleControl::Deactivate()
{
    // The parent widget may already have destroyed its child; the QPointer is then null and the
    // delete does nothing.
    delete m_window.data();
    m_window = nullptr;
    m_inPlaceActive = false;
}

HRESULT OleControl::SetClientSite(IOleClientSite* site)
{
    m_clientSite = site;
    // Dropped before the query so that a null site leaves no in-place site of the previous
    // container behind.
    m_inPlaceSite.Reset();
    if (site)
        site->QueryInterface(IID_IOleInPlaceSite, m_inPlaceSite.AsOut());
    return S_OK;
}

HRESULT OleControl::GetClientSite(IOleClientSite** site)
{
    if (!site)
        return E_POINTER;
    *site = m_clientSite.Get();
    // The caller receives its own reference and has to release it.
    if (*site)
        (*site)->AddRef();
    return S_OK;
}

HRESULT OleControl::Close(DWORD)
{
    Deactivate();
    return S_OK;
}

HRESULT OleControl::DoVerb(LONG verb, IOleClientSite* site, QWidget* parent, const RECT* position)
{
    // A null site keeps the current one, and the same site again skips the second interface query.
    if (site && site != m_clientSite.Get())
        SetClientSite(site);
    if (position)
        m_rcPos = *position;
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_INPLACEACTIVATE:
        break;
    case OLEIVERB_HIDE:
        // Hiding keeps the widget and the active flag, so a later show with the same parent reuses
        // the window.
        if (m_window)
            m_window->hide();
        return S_OK;
    default:
        return OLEOBJ_E_INVALIDVERB;
    }
    if (!parent) {
        // A container without a window to offer draws the object itself;
        // a windowed-only control cannot be active that way.
        if (m_windowOnly)
            return OLE_E_NOT_INPLACEACTIVE;
        // Deactivate removes a window left from a windowed activation and also clears the active
        // flag, so the flag is set after it.
        Deactivate();
        m_inPlaceActive = true;
        return S_OK;
    }
    // A window under another parent is replaced rather than moved; one that died with its parent
    // reads as null here and is made anew.
    if (!m_window || m_window->parentWidget() != parent) {
        Deactivate();
        m_window = new ControlWidget(*this, parent);
    }
    m_inPlaceActive = true;
    m_window->setGeometry(ToQRect(m_rcPos));
    m_window->show();
    return S_OK;
}

HRESULT OleControl::GetUserClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT OleControl::SetExtent(DWORD aspect, const SIZEL* size)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    m_sizeExtent = *size;
    return S_OK;
}

HRESULT OleControl::GetExtent(DWORD aspect, SIZEL* size)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    *size = m_sizeExtent;
    return S_OK;
}

HRESULT OleControl::GetMiscStatus(DWORD aspect, DWORD* status)
{
    if (!status)
        return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? m_miscStatus : 0;
    return S_OK;
}

HRESULT OleControl::Draw(DWORD aspect, QPainter* painter, const RECT* bounds)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!painter || !bounds)
        return E_POINTER;
    return OnDraw(*painter, ToQRect(*bounds));
}

void OleControl::SetControlSize(LONG cx, LONG cy)
{
    const LogicalDpi dpi = ScreenLogicalDpi();
    const SIZEL extent{HimetricFromPixels(cx, dpi.x), HimetricFromPixels(cy, dpi.y)};
    SetExtent(DVASPECT_CONTENT, &extent);
    m_rcPos.right = m_rcPos.left + cx;
    m_rcPos.bottom = m_rcPos.top + cy;
    if (m_window)
        m_window->setGeometry(ToQRect(m_rcPos));
    if (m_inPlaceSite)
        m_inPlaceSite->OnPosRectChange(&m_rcPos);
}

void OleControl::FireViewChange()
{
    if (m_window) {
        m_window->update();
        return;
    }
    if (m_inPlaceActive && m_inPlaceSite)
        m_inPlaceSite->InvalidateRect(nullptr, true);
}
