/*
 * Gives a library the C functions a COM host looks up by name, each a thin call into a shared
 * helper. Class requests go through a one-row class table, the unload answer comes from the
 * library's lock count, and both registration functions work on the default per-user registry.
 */
#pragma once
// The four entry points of a library that serves one control class and
// registers it with ControlRegistrar, written once for every such library:
//   CONTROL_SERVER_EXPORTS(CLSID_X, &CX::CreateInstance, kXRegistration)
// in exactly one source file of the library.

#include "ClassFactory.h"
#include "ComServerLocks.h"
#include "ControlRegistration.h"

// Plain C names let a host find the functions with dlsym, and default visibility keeps them
// exported when the library is built with hidden symbols.
#define CONTROL_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

// The functions have external linkage, so a second expansion in the same library would define them
// twice. DllRegisterServer passes its own address, which is how %MODULE% comes to name this
// library. S_FALSE is a success code too, so a host must compare DllCanUnloadNow's answer with
// S_OK instead of using SUCCEEDED.
#define CONTROL_SERVER_EXPORTS(clsid, create, registration)                                                   \
    namespace {                                                                                               \
    constexpr ClassFactory::Entry kControlServerClasses[] = {{&(clsid), (create)}};                           \
    }                                                                                                         \
    CONTROL_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID requested, REFIID riid, void** ppv)              \
    {                                                                                                         \
        return ClassFactory::GetClassObject(kControlServerClasses, requested, riid, ppv);                     \
    }                                                                                                         \
    CONTROL_SERVER_EXPORT HRESULT DllCanUnloadNow()                                                           \
    {                                                                                                         \
        return ComServerLocks::CanUnload() ? S_OK : S_FALSE;                                                  \
    }                                                                                                         \
    CONTROL_SERVER_EXPORT HRESULT DllRegisterServer()                                                         \
    {                                                                                                         \
        return ControlRegistrar::Register((registration), reinterpret_cast<const void*>(&DllRegisterServer)); \
    }                                                                                                         \
    CONTROL_SERVER_EXPORT HRESULT DllUnregisterServer()                                                       \
    {                                                                                                         \
        return ControlRegistrar::Unregister(registration);                                                    \
    }
