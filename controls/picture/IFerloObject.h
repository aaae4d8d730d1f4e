#pragma once
// The animated-picture control's identity and its dual interface, as a
// container (the chat box) uses it: methods in their slot order after
// IDispatch's seven, dispatch ids 1 to 6 in the same order.

#include "Dispatch.h"

constexpr GUID LIBID_FerloLib{0x7C92FA73, 0xFE81, 0x4BE3, {0x9D, 0xF2, 0x95, 0xD4, 0xB8, 0xE4, 0x82, 0x39}};
constexpr IID IID_IFerloObject{0x9E852AA7, 0xB34C, 0x4C0B, {0x89, 0x11, 0x50, 0xB1, 0x76, 0x67, 0x36, 0xCF}};
constexpr IID DIID__IFerloObjectEvents{0x3A4AEE44, 0x2F27, 0x4D8D, {0xBA, 0x0A, 0xBF, 0xE6, 0x88, 0xB4, 0x79, 0xC3}};
constexpr CLSID CLSID_FerloObject{0x12EE079E, 0xBEA1, 0x4950, {0x88, 0x75, 0xBB, 0xD4, 0x0D, 0x37, 0xD3, 0xC8}};

enum FerloDispatchId : DISPID {
    DISPID_FERLO_TEST = 1,
    DISPID_FERLO_SETNEWSIZE = 2,
    DISPID_FERLO_LOADIMAGE = 3,
    DISPID_FERLO_SETPAUSE = 4,
    DISPID_FERLO_DRAWGIF = 5,
    DISPID_FERLO_ISANIMATEDGIF = 6,
};

struct IFerloObject : IDispatch
{
    virtual HRESULT test() = 0;
    // The picture's size in pixels; the extent follows in HIMETRIC.
    virtual HRESULT SetNewSize(std::int32_t cx, std::int32_t cy) = 0;
    virtual HRESULT LoadImage(BSTR FileName) = 0;
    virtual HRESULT SetPause(VARIANT_BOOL pause) = 0;
    virtual HRESULT DrawGIF() = 0;
    // Writes 1 for an animated picture, else 0.
    virtual HRESULT IsAnimatedGIF(VARIANT_BOOL* Result) = 0;

protected:
    ~IFerloObject() = default;
};
