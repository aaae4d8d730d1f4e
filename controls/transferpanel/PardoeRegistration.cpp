/*
 * Describes the control to the registration code as constant data: its ids, names, version, flags,
 * interfaces and verbs, gathered in one record.
 */
#include "PardoeRegistration.h"

#include "IQorvPardoe.h"
#include "OleInterfaces.h"

namespace {

constexpr GUID APPID_Pardoe{0x26C3776F, 0x682E, 0x4EF2, {0x94, 0x5B, 0xCB, 0xD8, 0x1D, 0xBD, 0x9E, 0xD2}};

constexpr ControlInterface kInterfaces[] = {
    {&IID_IQorvPardoe, "IQorvPardoe"},
    {&DIID__IQorvPardoeEvents, "_IQorvPardoeEvents"},
};

constexpr ControlVerb kVerbs[] = {
    {"0", "&test1,0,2"},
    {"1", "&test2,0,2"},
};

} // namespace

// The header's extern declaration gives this const external linkage; without that include the
// exports file could not link to it.
const ControlRegistration kPardoeRegistration{
    &CLSID_QorvPardoe,
    "QorvPardoe Class",
    "Pardoe.QorvPardoe.1",
    "Pardoe.QorvPardoe",
    &APPID_Pardoe,
    "Pardoe",
    "Pardoe.DLL",
    &LIBID_PardoeLib,
    "1.0",
    "Pardoe 1.0 类型库",
    OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
        OLEMISC_SETCLIENTSITEFIRST,
    kInterfaces,
    kVerbs,
};
