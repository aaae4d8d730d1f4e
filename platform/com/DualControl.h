#pragma once
// What every full control with a dual interface has in common: one reference
// count, the server lock while it lives, QueryInterface over its interfaces
// (its own, IDispatch, IOleObject, IViewObject), IDispatch over its table of
// dispatch ids, and the class factory's create function.
//
// Self (the control) provides:
//   static const IID& InterfaceId();
//   static std::span<const DispatchEntry> Dispatch();

#include "ComServerLocks.h"
#include "DispatchTable.h"
#include "OleControl.h"
#include "QueryInterfaceTable.h"

#include <atomic>
#include <new>

template <class Self, class Itf>
class DualControl : public OleControl, public Itf
{
public:
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* object = new (std::nothrow) Self();
        if (!object)
            return E_OUTOFMEMORY;
        object->AddRef();
        const HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        static constexpr QueryInterfaceEntry kTable[] = {
            InterfaceEntry<DualControl, Itf>(IID_IUnknown),
            InterfaceEntry<DualControl, Itf>(IID_IDispatch),
            InterfaceEntry<DualControl, Itf>(Self::InterfaceId()),
            InterfaceEntry<DualControl, IOleObject>(IID_IOleObject),
            InterfaceEntry<DualControl, IViewObject>(IID_IViewObject),
        };
        return QueryInterfaceFromTable(this, kTable, riid, ppv);
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }

    // Type information is not served: callers find members by name or id.
    HRESULT GetTypeInfoCount(unsigned* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(unsigned, LCID, void** typeInfo) override
    {
        if (typeInfo)
            *typeInfo = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, const char16_t* const* names, unsigned count, LCID, DISPID* ids) override
    {
        return DispatchTable::GetIDsOfNames(Self::Dispatch(), names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, std::uint16_t flags, DISPPARAMS* params, VARIANT* result, void*,
                   unsigned* argumentError) override
    {
        return DispatchTable::Invoke(static_cast<Self*>(this), Self::Dispatch(), id, flags, params, result,
                                     argumentError);
    }

protected:
    DualControl(const CLSID& clsid, DWORD miscStatus, bool windowOnly) : OleControl(clsid, miscStatus, windowOnly)
    {
        ComServerLocks::Lock();
    }
    virtual ~DualControl() { ComServerLocks::Unlock(); }

private:
    std::atomic<ULONG> m_refs{0};
};
