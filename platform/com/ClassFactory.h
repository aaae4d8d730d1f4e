#pragma once
// The class factory a server returns from DllGetClassObject: it creates one
// class through a create function and counts as a server lock while held.

#include "IClassFactory.h"

#include <atomic>

class ClassFactory final : public IClassFactory
{
public:
    // Makes the object (aggregated under `outer` when the class allows it),
    // returns the asked interface with one reference.
    using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

    explicit ClassFactory(CreateFunction create);

    // DllGetClassObject for a server with a table of classes.
    struct Entry
    {
        const CLSID* clsid;
        CreateFunction create;
    };
    template <size_t N>
    static HRESULT GetClassObject(const Entry (&table)[N], REFCLSID clsid, REFIID riid, void** ppv)
    {
        return GetClassObject(table, N, clsid, riid, ppv);
    }
    static HRESULT GetClassObject(const Entry* table, size_t count, REFCLSID clsid, REFIID riid, void** ppv);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT LockServer(bool lock) override;

private:
    ~ClassFactory();

    CreateFunction m_create;
    std::atomic<ULONG> m_refs{0};
};
