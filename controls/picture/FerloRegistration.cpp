/*
 * Supplies the constants that registration writes to and removes from the registry: the control's
 * class, program, type library and interface identities, and its OLE status bits.
 */
#include "FerloRegistration.h"

#include "IFerloObject.h"
#include "OleInterfaces.h"

namespace {

constexpr GUID APPID_Ferlo{0xC83425F8, 0x7067, 0x4DED, {0xBB, 0x16, 0x39, 0x5B, 0xFB, 0xCC, 0x7C, 0x46}};

constexpr ControlInterface kInterfaces[] = {
    {&IID_IFerloObject, "IFerloObject"},
    {&DIID__IFerloObjectEvents, "_IFerloObjectEvents"},
};

} // namespace

// The five OLEMISC bits add up to 1 + 16 + 128 + 256 + 131072 = 131473.
const ControlRegistration kFerloRegistration{
    &CLSID_FerloObject,
    "FerloObject Class",
    "Ferlo.FerloObject.1",
    "Ferlo.FerloObject",
    &APPID_Ferlo,
    "Ferlo",
    "Ferlo.DLL",
    &LIBID_FerloLib,
    "1.0",
    "Ferlo 1.0 类型库",
    OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
        OLEMISC_SETCLIENTSITEFIRST,
    kInterfaces,
    {},
};
