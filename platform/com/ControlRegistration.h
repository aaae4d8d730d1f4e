#pragma once
// The registry keys of a full control, as ATL's registrar scripts write them:
// the AppID, the two ProgIDs, the class (server, threading model, AppID,
// Control, toolbox bitmap, MiscStatus, type library, version, verbs), and the
// type library by LIBID and version with its interfaces.

#include "ComRegistry.h"
#include "Guid.h"

#include <span>

struct ControlInterface
{
    const IID* iid;
    const char* name;
};

struct ControlVerb
{
    const char* number;
    const char* text; // "&name,menu flags,verb flags"
};

struct ControlRegistration
{
    const CLSID* clsid;
    const char* className;           // "FerloObject Class"
    const char* progId;              // "Ferlo.FerloObject.1"
    const char* versionIndependent;  // "Ferlo.FerloObject"
    const GUID* appId;
    const char* appName;             // "Ferlo"
    const char* moduleName;          // "Ferlo.DLL"
    const GUID* libId;
    const char* libVersion;          // "1.0"
    const char* libHelp;             // "Ferlo 1.0 类型库"
    unsigned miscStatus;
    std::span<const ControlInterface> interfaces;
    std::span<const ControlVerb> verbs;
};

namespace ControlRegistrar {

// In one locked update; %MODULE% is the library holding `addressInModule`.
HRESULT Register(const ControlRegistration& control, const void* addressInModule,
                 ComRegistry registry = ComRegistry());
HRESULT Unregister(const ControlRegistration& control, ComRegistry registry = ComRegistry());

} // namespace ControlRegistrar
