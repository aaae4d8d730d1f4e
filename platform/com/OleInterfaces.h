#pragma once
// The embedding interfaces between a control and its container, as OLE has
// them: the container's site, the object's IOleObject, and drawing. A window
// handle is the container's widget; drawing goes into a QPainter. Only the
// members the chat box and the controls use are declared, in Windows' order.

#include "IUnknown.h"

#include <cstdint>

class QPainter;
class QWidget;

using DWORD = std::uint32_t;
using LONG = std::int32_t;

struct RECT
{
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

struct SIZEL
{
    LONG cx = 0;
    LONG cy = 0;
};

enum : DWORD { DVASPECT_CONTENT = 1 };

enum : LONG {
    OLEIVERB_PRIMARY = 0,
    OLEIVERB_SHOW = -1,
    OLEIVERB_HIDE = -3,
    OLEIVERB_UIACTIVATE = -4,
    OLEIVERB_INPLACEACTIVATE = -5,
};

enum : DWORD {
    OLEMISC_RECOMPOSEONRESIZE = 0x1,
    OLEMISC_CANTLINKINSIDE = 0x10,
    OLEMISC_INSIDEOUT = 0x80,
    OLEMISC_ACTIVATEWHENVISIBLE = 0x100,
    OLEMISC_SETCLIENTSITEFIRST = 0x20000,
};

enum : DWORD { OLECLOSE_SAVEIFDIRTY = 0, OLECLOSE_NOSAVE = 1 };

constexpr HRESULT DV_E_DVASPECT = MakeHresult(0x8004006Bu);
constexpr HRESULT OLE_E_NOT_INPLACEACTIVE = MakeHresult(0x80040010u);
constexpr HRESULT OLEOBJ_E_INVALIDVERB = MakeHresult(0x80040181u);

constexpr IID IID_IOleClientSite{0x00000118, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IOleInPlaceSite{0x00000119, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IOleObject{0x00000112, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IViewObject{0x0000010D, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The container's side of one embedded object.
struct IOleClientSite : IUnknown
{
    virtual HRESULT ShowObject() = 0;

protected:
    ~IOleClientSite() = default;
};

// The site of an object active in place. InvalidateRect stands for the
// windowless site's call: an object without a window of its own asks the
// container to repaint it there.
struct IOleInPlaceSite : IUnknown
{
    virtual HRESULT OnPosRectChange(const RECT* position) = 0;
    virtual HRESULT InvalidateRect(const RECT* area, bool erase) = 0;

protected:
    ~IOleInPlaceSite() = default;
};

struct IOleObject : IUnknown
{
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    // Activation: with a parent widget the object shows in a child window of
    // it at `position`; without one it is active without a window and the
    // container draws it through IViewObject.
    virtual HRESULT DoVerb(LONG verb, IOleClientSite* site, QWidget* parent, const RECT* position) = 0;
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    // In HIMETRIC (hundredths of a millimetre).
    virtual HRESULT SetExtent(DWORD aspect, const SIZEL* size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;

protected:
    ~IOleObject() = default;
};

struct IViewObject : IUnknown
{
    // Draws the object into `bounds` of the painter's device.
    virtual HRESULT Draw(DWORD aspect, QPainter* painter, const RECT* bounds) = 0;

protected:
    ~IViewObject() = default;
};
