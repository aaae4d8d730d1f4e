#pragma once
// Automation: IDispatch and the values its Invoke carries. A dual interface
// derives from IDispatch and lists its own methods after IDispatch's, so a
// caller can reach a method through its virtual slot or by dispatch id.
//
// Strings in automation are UTF-16 (BSTR); an in-parameter is borrowed for the
// call. Arguments travel in reverse order, the last argument first, as
// Windows passes them.

#include "IUnknown.h"

#include <cstdint>

using DISPID = std::int32_t;
using LCID = std::uint32_t;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using BSTR = const char16_t*;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_BYREF = 0x4000,
};

enum : std::uint16_t { DISPATCH_METHOD = 0x1, DISPATCH_PROPERTYGET = 0x2 };

constexpr DISPID DISPID_UNKNOWN = -1;

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHresult(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHresult(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHresult(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHresult(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHresult(0x80020006u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHresult(0x8002000Eu);

struct VARIANT
{
    VARTYPE vt = VT_EMPTY;
    union {
        std::int32_t lVal;
        std::uint32_t ulVal;
        std::int64_t llVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        void* byref;
    };
    VARIANT() : llVal(0) {}
};

inline VARIANT MakeLongVariant(std::int32_t value)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}
inline VARIANT MakeInt64Variant(std::int64_t value)
{
    VARIANT v;
    v.vt = VT_I8;
    v.llVal = value;
    return v;
}
inline VARIANT MakeBoolVariant(bool value)
{
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
inline VARIANT MakeStringVariant(BSTR value)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = value;
    return v;
}

struct DISPPARAMS
{
    VARIANT* rgvarg = nullptr; // the last argument first
    DISPID* rgdispidNamedArgs = nullptr;
    unsigned cArgs = 0;
    unsigned cNamedArgs = 0;
};

struct IDispatch : IUnknown
{
    // Type information is not served: a caller finds members by name or id.
    virtual HRESULT GetTypeInfoCount(unsigned* count) = 0;
    virtual HRESULT GetTypeInfo(unsigned index, LCID lcid, void** typeInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, const char16_t* const* names, unsigned count, LCID lcid,
                                  DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, std::uint16_t flags, DISPPARAMS* params,
                           VARIANT* result, void* exceptionInfo, unsigned* argumentError) = 0;

protected:
    ~IDispatch() = default;
};
