#pragma once
// Writes and removes a server's registry keys from a small script of rows,
// as ATL's registrar does. "%MODULE%" in a value becomes the absolute path of
// the library that holds `addressInModule` (found with dladdr), "%CLSID%" the
// braced class id.

#include "ComRegistry.h"
#include "Guid.h"

#include <QString>

#include <span>

struct RegistrarRow
{
    const char* key;       // path below the root, "%CLSID%" allowed
    const char* valueName; // "" for the key's own value; null for a key without a value
    const char* value;
};

class ComRegistrar
{
public:
    // Absolute, symbolic links resolved; empty when the address is in no library.
    static QString ModulePath(const void* addressInModule);

    // The usual rows of an in-process server: CLSID\{clsid} = name,
    // CLSID\{clsid}\InprocServer32 = %MODULE%, ThreadingModel.
    static HRESULT RegisterInprocServer(REFCLSID clsid, const QString& name, const QString& threadingModel,
                                        const void* addressInModule, ComRegistry registry = ComRegistry());
    static HRESULT UnregisterInprocServer(REFCLSID clsid, ComRegistry registry = ComRegistry());

    // Applies the rows in one locked update. SELFREG_E_CLASS when the module
    // path is needed and not found, REGDB_E_WRITEREGDB when the file fails.
    static HRESULT Register(std::span<const RegistrarRow> rows, REFCLSID clsid, const void* addressInModule,
                            ComRegistry registry = ComRegistry());
};
