#pragma once
// What the tests of a control server share: the built library's path, a
// call of one of its entry points, and the one QApplication of the process
// (controls draw and make widgets).

#include "ComTypes.h"

#include <QString>

// <build>/bin/<fileName>, absolute.
QString BuiltServerPath(const QString& fileName);
// Loads the library by its absolute path and calls the named entry point
// (DllRegisterServer, DllUnregisterServer); CO_E_DLLNOTFOUND or
// CO_E_ERRORINDLL when it cannot.
HRESULT CallServerEntry(const QString& path, const char* entry);
void EnsureControlTestApplication();
