// The server entry points of libPardoe.so.
#include "CQorvPardoe.h"
#include "ControlServerExports.h"
#include "PardoeRegistration.h"

CONTROL_SERVER_EXPORTS(CLSID_QorvPardoe, &CQorvPardoe::CreateInstance, kPardoeRegistration)
