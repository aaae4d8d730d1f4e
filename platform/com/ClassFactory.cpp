/*
 * Makes reference-counted factories that each create objects of one class through a function
 * pointer. GetClassObject finds the class id in a table and makes a factory for that entry, whose
 * function CreateInstance later calls. A factory holds a server lock from constructor to
 * destructor and deletes itself at the last Release.
 */
#include "ClassFactory.h"

#include "ComServerLocks.h"
#include "QueryInterfaceTable.h"

#include <new>

ClassFactory::ClassFactory(CreateFunction create) : m_create(create)
{
    ComServerLocks::Lock();
}

ClassFactory::~ClassFactory()
{
    ComServerLocks::Unlock();
}

HRESULT ClassFactory::GetClassObject(const Entry* table, size_t count, REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (*table[i].clsid != clsid)
            continue;
        auto* factory = new (std::nothrow) ClassFactory(table[i].create);
        if (!factory)
            return E_OUTOFMEMORY;
        // The count starts at 0, so this reference keeps the factory alive during the query. On
        // success the caller's reference remains after Release; on failure Release brings the
        // count to 0 and deletes the factory.
        factory->AddRef();
        const HRESULT hr = factory->QueryInterface(riid, ppv);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    static constexpr QueryInterfaceEntry kTable[] = {
        InterfaceEntry<ClassFactory, IClassFactory>(IID_IUnknown),
        InterfaceEntry<ClassFactory, IClassFactory>(IID_IClassFactory),
    };
    return QueryInterfaceFromTable(this, kTable, riid, ppv);
}

ULONG ClassFactory::AddRef()
{
    return ++m_refs;
}

ULONG ClassFactory::Release()
{
    // The new count is kept in a local, because m_refs must not be read after delete.
    const ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // An aggregated object must be asked for its inner unknown first.
    if (outer && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    return m_create(outer, riid, ppv);
}

HRESULT ClassFactory::LockServer(bool lock)
{
    // Holds the server without keeping a factory, so each call with true needs one with false.
    if (lock)
        ComServerLocks::Lock();
    else
        ComServerLocks::Unlock();
    return S_OK;
}
