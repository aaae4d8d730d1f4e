// A minimal in-process server for the component-layer tests: one class that
// answers IUnknown and ITestCounter, with the four exports.
#include "ClassFactory.h"
#include "ComRegistrar.h"
#include "ComServerLocks.h"
#include "QueryInterfaceTable.h"
#include "TestCounter.h"

#include <atomic>
#include <new>

namespace {

class TestCounter final : public ITestCounter
{
public:
    // The constructor takes a server lock and the destructor returns it, so DllCanUnloadNow
    // answers S_FALSE while an instance is alive.
    TestCounter() { ComServerLocks::Lock(); }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        static constexpr QueryInterfaceEntry kTable[] = {
            InterfaceEntry<TestCounter, ITestCounter>(IID_IUnknown),
            InterfaceEntry<TestCounter, ITestCounter>(IID_ITestCounter),
        };
        return QueryInterfaceFromTable(this, kTable, riid, ppv);
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        // The result is kept in a local because the member is gone after the delete. Acting on the
        // decremented value also ensures that just one thread sees zero.
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    int Next() override { return ++m_value; }

private:
    // Private, so that an instance can end only through Release.
    ~TestCounter() { ComServerLocks::Unlock(); }
    std::atomic<ULONG> m_refs{0};
    int m_value = 0;
};

HRESULT CreateTestCounter(IUnknown* outer, REFIID riid, void** ppv)
{
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) TestCounter;
    if (!object)
        return E_OUTOFMEMORY;
    // The count starts at 0, so this temporary reference keeps the object alive during the query.
    // On success the count goes 1, 2, then 1 for the caller; on failure the Release below takes it
    // to 0 and deletes the object.
    object->AddRef();
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

constexpr ClassFactory::Entry kClasses[] = {{&CLSID_TestCounter, CreateTestCounter}};

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return ClassFactory::GetClassObject(kClasses, clsid, riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    // S_FALSE is also a success code, so a caller has to compare with S_OK instead of using
    // SUCCEEDED.
    return ComServerLocks::CanUnload() ? S_OK : S_FALSE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return ComRegistrar::RegisterInprocServer(CLSID_TestCounter, QStringLiteral("Test Counter"),
                                              QStringLiteral("Both"), reinterpret_cast<const void*>(&DllRegisterServer));
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return ComRegistrar::UnregisterInprocServer(CLSID_TestCounter);
}
