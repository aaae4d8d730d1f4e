/*
 * Keeps the values a container sets, by interface call or by dispatch id, and draws them on
 * request. A dispatch call goes through kDispatch to a small adapter that converts the arguments
 * and calls the same method the interface offers, so both ways share one behaviour. The setters
 * for drawn content store into m_state and ask for a repaint through Store; OnDraw later hands the
 * whole state to the painter.
 */
#include "CQorvPardoe.h"

#include "FileTypeIcon.h"
#include "TransferPanelPainter.h"

#include <algorithm>

namespace {

// PardoeRegistration.cpp spells out the same flags for the registry; change both together.
constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                              OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;

// A cast from void* adjusts nothing, so the pointer passed in must have been a CQorvPardoe*, not
// one of its base interfaces.
CQorvPardoe* Self(void* self)
{
    return static_cast<CQorvPardoe*>(self);
}

// Copies the text up to its terminating zero, so the caller keeps its string; null becomes an
// empty text.
QString FromBstr(BSTR text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Turns a one-argument method into a table entry. A value that does not convert to 32 bits is
// refused before the method runs, so the state stays as it was.
template <HRESULT (CQorvPardoe::*Method)(std::int32_t)>
HRESULT InvokeLong(void* self, const DispatchArguments& args, VARIANT*)
{
    std::int32_t value = 0;
    if (!args.Long(0, value))
        return DISP_E_TYPEMISMATCH;
    return (Self(self)->*Method)(value);
}

// Takes a plain long as well as a 64-bit value, so callers with small sizes need no special
// variant.
template <HRESULT (CQorvPardoe::*Method)(std::int64_t)>
HRESULT InvokeInt64(void* self, const DispatchArguments& args, VARIANT*)
{
    std::int64_t value = 0;
    if (!args.Int64(0, value))
        return DISP_E_TYPEMISMATCH;
    return (Self(self)->*Method)(value);
}

template <HRESULT (CQorvPardoe::*Method)(BSTR)>
HRESULT InvokeString(void* self, const DispatchArguments& args, VARIANT*)
{
    BSTR value = nullptr;
    if (!args.String(0, value))
        return DISP_E_TYPEMISMATCH;
    return (Self(self)->*Method)(value);
}

// Each row holds the id, the name, the argument count and the adapter; ids and names must agree
// with IQorvPardoe.h.
constexpr DispatchEntry kDispatch[] = {
    {DISPID_PARDOE_SETPANELSIZE, "SetPanelSize", 2,
     [](void* self, const DispatchArguments& args, VARIANT*) {
         // Index 0 is the first declared argument, although the caller's array holds them last
         // first.
         std::int32_t cx = 0, cy = 0;
         if (!args.Long(0, cx) || !args.Long(1, cy))
             return DISP_E_TYPEMISMATCH;
         return Self(self)->SetPanelSize(cx, cy);
     }},
    {DISPID_PARDOE_SETPROGRESS, "SetProgress", 1, InvokeLong<&CQorvPardoe::SetProgress>},
    {DISPID_PARDOE_SETCAPTION, "SetCaption", 1, InvokeString<&CQorvPardoe::SetCaption>},
    {DISPID_PARDOE_SETFILENAME, "SetFileName", 1, InvokeString<&CQorvPardoe::SetFileName>},
    {DISPID_PARDOE_SETFILESIZE, "SetFileSize", 1, InvokeInt64<&CQorvPardoe::SetFileSize>},
    {DISPID_PARDOE_SETFILEPROGRESSSIZE, "SetFileProgressSize", 1, InvokeInt64<&CQorvPardoe::SetFileProgressSize>},
    {DISPID_PARDOE_SETSTATUS, "SetStatus", 1, InvokeLong<&CQorvPardoe::SetStatus>},
    {DISPID_PARDOE_SETFILENAMESTR, "SetFileNameStr", 1, InvokeString<&CQorvPardoe::SetFileNameStr>},
    // [out, retval]: the value comes back as the call's result.
    {DISPID_PARDOE_GETSTATUS, "GetStatus", 0,
     [](void* self, const DispatchArguments&, VARIANT* result) {
         // The local gives GetStatus a valid address, so its E_POINTER answer cannot arise here.
         std::uint32_t status = 0;
         const HRESULT hr = Self(self)->GetStatus(&status);
         result->vt = VT_UI4;
         result->ulVal = status;
         return hr;
     }},
};

} // namespace

CQorvPardoe::CQorvPardoe() : DualControl(CLSID_QorvPardoe, kMiscStatus, /*windowOnly=*/false)
{
}

std::span<const DispatchEntry> CQorvPardoe::Dispatch()
{
    return kDispatch;
}

HRESULT CQorvPardoe::SetPanelSize(std::int32_t cx, std::int32_t cy)
{
    SetControlSize(cx, cy);
    return S_OK;
}

HRESULT CQorvPardoe::SetProgress(std::int32_t pos)
{
    // A percentage outside 0..100 would draw the fill past the bar's frame.
    return Store(m_state.progress, std::clamp(pos, 0, 100));
}

HRESULT CQorvPardoe::SetCaption(BSTR caption)
{
    return Store(m_state.caption, FromBstr(caption));
}

HRESULT CQorvPardoe::SetFileName(BSTR filename)
{
    return Store(m_state.fileName, FromBstr(filename));
}

// Paint does not read the sizes, yet a change still asks for a repaint like the others.
HRESULT CQorvPardoe::SetFileSize(std::int64_t size)
{
    return Store(m_state.fileSize, size);
}

HRESULT CQorvPardoe::SetFileProgressSize(std::int64_t posSize)
{
    return Store(m_state.progressSize, posSize);
}

HRESULT CQorvPardoe::SetStatus(std::int32_t status)
{
    return Store(m_state.status, status);
}

HRESULT CQorvPardoe::SetFileNameStr(BSTR namestr)
{
    return Store(m_state.nameText, FromBstr(namestr));
}

// The stored value is signed and comes back unsigned: -1 reads as 4294967295.
HRESULT CQorvPardoe::GetStatus(std::uint32_t* result)
{
    if (!result)
        return E_POINTER;
    *result = static_cast<std::uint32_t>(m_state.status);
    return S_OK;
}

// The icon is looked up anew at each draw, so a new file name needs only the repaint.
HRESULT CQorvPardoe::OnDraw(QPainter& painter, const QRect& bounds)
{
    TransferPanelPainter::Paint(painter, bounds, m_state, FileTypeIcon::ForFileName(m_state.fileName));
    return S_OK;
}
