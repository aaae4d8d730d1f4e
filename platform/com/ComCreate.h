#pragma once
// Creation by class id: the registry names the server library (its absolute
// path in CLSID\{clsid}\InprocServer32), which is loaded once and kept loaded
// for the life of the process, and its DllGetClassObject makes the factory.

#include "ComRegistry.h"
#include "IClassFactory.h"

enum : unsigned { CLSCTX_INPROC_SERVER = 0x1 };

// The entry points every server library exports (extern "C").
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID riid, void** ppv);
using DllRegisterServerFunction = HRESULT (*)();
using DllCanUnloadNowFunction = HRESULT (*)();

// REGDB_E_CLASSNOTREG when the class is not registered; CO_E_DLLNOTFOUND when
// the path is not absolute or the library does not load; CO_E_ERRORINDLL when
// it lacks DllGetClassObject.
HRESULT CoGetClassObject(REFCLSID clsid, unsigned context, REFIID riid, void** ppv,
                         const ComRegistry& registry = ComRegistry());
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, unsigned context, REFIID riid, void** ppv,
                         const ComRegistry& registry = ComRegistry());

// Loads a library by absolute path with the layer's rules (never the search
// path) and keeps it loaded; null on failure. Also used for a server's own
// registration at start-up.
void* LoadComLibrary(const QString& absolutePath);
