// The server entry points of libFerlo.so.
#include "CFerloObject.h"
#include "ControlServerExports.h"
#include "FerloRegistration.h"

CONTROL_SERVER_EXPORTS(CLSID_FerloObject, &CFerloObject::CreateInstance, kFerloRegistration)
