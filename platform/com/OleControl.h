#pragma once
// The control side of embedding, for the chat box's controls: IOleObject
// (site, extent, activation) and IViewObject (drawing), with the helpers a
// full control needs. A control derives from it, answers IUnknown itself and
// draws in OnDraw. Activated with a parent widget it lives in a child widget
// of its own (windowed); otherwise the container draws it (windowless),
// unless the control is windowed only.
//
// Everything here runs on the container's thread, as an apartment-threaded
// control's calls do.

#include "ComPtr.h"
#include "OleInterfaces.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class OleControl : public IOleObject, public IViewObject
{
public:
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT Close(DWORD saveOption) override;
    HRESULT DoVerb(LONG verb, IOleClientSite* site, QWidget* parent, const RECT* position) override;
    HRESULT GetUserClassID(CLSID* clsid) override;
    HRESULT SetExtent(DWORD aspect, const SIZEL* size) override;
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
    HRESULT Draw(DWORD aspect, QPainter* painter, const RECT* bounds) override;

    // The child widget while active windowed, else null.
    QWidget* ControlWindow() const { return m_window; }
    const RECT& PositionRect() const { return m_rcPos; }

    // Draws into `bounds`; S_FALSE when there is nothing to draw.
    virtual HRESULT OnDraw(QPainter& painter, const QRect& bounds) = 0;

protected:
    OleControl(const CLSID& clsid, DWORD miscStatus, bool windowOnly);
    ~OleControl();

    // Takes a size in pixels: the HIMETRIC extent from the screen's logical
    // DPI, the position rectangle of that size from its top-left corner,
    // reported to the in-place site (and the window follows).
    void SetControlSize(LONG cx, LONG cy);
    // Asks for a repaint: the own window's, or the windowless site's.
    void FireViewChange();

private:
    void Deactivate();

    const CLSID m_clsid;
    const DWORD m_miscStatus;
    const bool m_windowOnly;
    ComPtr<IOleClientSite> m_clientSite;
    ComPtr<IOleInPlaceSite> m_inPlaceSite;
    SIZEL m_sizeExtent;
    RECT m_rcPos;
    bool m_inPlaceActive = false;
    QPointer<QWidget> m_window;
};
