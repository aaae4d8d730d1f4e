#pragma once
// QueryInterface driven by a table of (IID, cast) rows, so a class lists the
// interfaces it answers instead of writing an if-chain.

#include "IUnknown.h"

#include <span>

struct QueryInterfaceEntry
{
    const IID* iid;
    IUnknown* (*cast)(void* self);
};

// A row casting the object `Self` to its base interface `Itf`. The IUnknown row
// names the interface whose IUnknown is the object's identity.
template <class Self, class Itf>
constexpr QueryInterfaceEntry InterfaceEntry(const IID& iid)
{
    return {&iid, [](void* self) -> IUnknown* { return static_cast<Itf*>(static_cast<Self*>(self)); }};
}

// Finds riid in the table; on a hit stores the interface and adds a reference
// through it. E_POINTER for a null ppv, E_NOINTERFACE (ppv cleared) otherwise.
inline HRESULT QueryInterfaceFromTable(void* self, std::span<const QueryInterfaceEntry> table, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    for (const QueryInterfaceEntry& entry : table) {
        if (*entry.iid == riid) {
            IUnknown* unknown = entry.cast(self);
            unknown->AddRef();
            *ppv = unknown;
            return S_OK;
        }
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}
