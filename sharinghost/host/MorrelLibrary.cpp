// libMorrel.so's two exports and its load and unload.
#include "CDataTransfer.h"
#include "CShareHost.h"

#include <dlfcn.h>

extern "C" __attribute__((visibility("default"))) IShareHost* CreateHost()
{
    return CShareHost::Instance();
}

namespace {

void* OwnModule()
{
    // dladdr finds the load base from the address of a static inside this library; on failure that
    // address still serves as a non-null handle.
    Dl_info info {};
    static int anchor = 0;
    if (dladdr(&anchor, &info) == 0)
        return &anchor;
    return info.dli_fbase;
}

__attribute__((constructor)) void MorrelAttach()
{
    CShareHost::Attach(OwnModule());
}

// Runs at dlclose or at normal process exit.
__attribute__((destructor)) void MorrelDetach()
{
    CShareHost::Detach();
}

} // namespace
