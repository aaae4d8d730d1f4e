// The server entry points of libDunmore.so.
#include "BackProcessSetup.h"
#include "CBackProcessFilter.h"
#include "ClassFactory.h"
#include "ComRegistrar.h"
#include "ComServerLocks.h"
#include "FilterMapper.h"

// C linkage keeps the names unmangled, so a host can look the entry points up by name.
#define DUNMORE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr ClassFactory::Entry kClasses[] = {{&CLSID_BackProcessFilter, &CBackProcessFilter::CreateInstance}};

} // namespace

DUNMORE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return ClassFactory::GetClassObject(kClasses, clsid, riid, ppv);
}

DUNMORE_EXPORT HRESULT DllCanUnloadNow()
{
    // S_OK tells the host it may unload the library; S_FALSE asks it to wait.
    return ComServerLocks::CanUnload() ? S_OK : S_FALSE;
}

DUNMORE_EXPORT HRESULT DllRegisterServer()
{
    const HRESULT hr = ComRegistrar::RegisterInprocServer(CLSID_BackProcessFilter,
                                                          QString::fromLatin1(kBackProcessFilterName),
                                                          QStringLiteral("Both"),
                                                          reinterpret_cast<const void*>(&DllRegisterServer));
    // The filter is entered with the mapper only once its server registration stands, so a failure
    // here leaves no mapper entry from this call.
    if (FAILED(hr))
        return hr;
    return FilterMapper::RegisterFilter(kBackProcessFilterSetup);
}

DUNMORE_EXPORT HRESULT DllUnregisterServer()
{
    // Both removals run even if the first fails, so one error does not keep the other entry; the
    // mapper's failure takes precedence in the result.
    const HRESULT filter = FilterMapper::UnregisterFilter(CLSID_BackProcessFilter);
    const HRESULT server = ComRegistrar::UnregisterInprocServer(CLSID_BackProcessFilter);
    return FAILED(filter) ? filter : server;
}
