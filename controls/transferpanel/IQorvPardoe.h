#pragma once
// The file-transfer panel control's identity and its dual interface: methods
// in their slot order after IDispatch's seven, dispatch ids 1 to 9 in the
// same order.

#include "Dispatch.h"

constexpr GUID LIBID_PardoeLib{0xE043CAF1, 0x2DC4, 0x4202, {0x93, 0x8F, 0x6F, 0x08, 0xD1, 0x3B, 0xD7, 0x5B}};
constexpr IID IID_IQorvPardoe{0xDEE2341C, 0xF804, 0x4F6F, {0xAC, 0xA0, 0xD6, 0x0D, 0xF3, 0xD5, 0xED, 0xF3}};
constexpr IID DIID__IQorvPardoeEvents{0x8D402450, 0xE878, 0x4F1A, {0xA1, 0xB3, 0xFA, 0x87, 0xE1, 0x29, 0x40, 0xF1}};
constexpr CLSID CLSID_QorvPardoe{0xA6B65712, 0x1A18, 0x412D, {0x9E, 0x5F, 0x34, 0x4B, 0x3D, 0x6C, 0xDA, 0xD8}};

enum PardoeDispatchId : DISPID {
    DISPID_PARDOE_SETPANELSIZE = 1,
    DISPID_PARDOE_SETPROGRESS = 2,
    DISPID_PARDOE_SETCAPTION = 3,
    DISPID_PARDOE_SETFILENAME = 4,
    DISPID_PARDOE_SETFILESIZE = 5,
    DISPID_PARDOE_SETFILEPROGRESSSIZE = 6,
    DISPID_PARDOE_SETSTATUS = 7,
    DISPID_PARDOE_SETFILENAMESTR = 8,
    DISPID_PARDOE_GETSTATUS = 9,
};

struct IQorvPardoe : IDispatch
{
    virtual HRESULT SetPanelSize(std::int32_t cx, std::int32_t cy) = 0;
    // Percent; clamped to 0..100.
    virtual HRESULT SetProgress(std::int32_t pos) = 0;
    virtual HRESULT SetCaption(BSTR caption) = 0;
    // Chooses the icon by its type.
    virtual HRESULT SetFileName(BSTR filename) = 0;
    virtual HRESULT SetFileSize(std::int64_t size) = 0;
    virtual HRESULT SetFileProgressSize(std::int64_t posSize) = 0;
    // 0 waiting to send, 1 sending, 2 sent, 3 waiting to receive, 4 receiving,
    // 5 received; only 1 and 4 draw the bar; any value is kept.
    virtual HRESULT SetStatus(std::int32_t status) = 0;
    // The line under the icon.
    virtual HRESULT SetFileNameStr(BSTR namestr) = 0;
    virtual HRESULT GetStatus(std::uint32_t* result) = 0;

protected:
    ~IQorvPardoe() = default;
};
