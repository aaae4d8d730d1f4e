/*
 * Helpers for control server tests: they locate a built library, run one of its registration entry
 * points and make sure a QApplication exists.
 */
#include "ControlTestSupport.h"

#include "ComCreate.h"

#include <QApplication>
#include <QDir>

#include <dlfcn.h>

QString BuiltServerPath(const QString& fileName)
{
    return QDir(qEnvironmentVariable("TESSALY_BIN_DIR")).absoluteFilePath(fileName);
}

HRESULT CallServerEntry(const QString& path, const char* entry)
{
    void* library = LoadComLibrary(path);
    if (!library)
        return CO_E_DLLNOTFOUND;
    auto function = reinterpret_cast<DllRegisterServerFunction>(dlsym(library, entry));
    return function ? function() : CO_E_ERRORINDLL;
}

void EnsureControlTestApplication()
{
    // QApplication keeps referring to argc and argv for its whole life, so they are static rather
    // than locals of this call.
    static int argc = 1;
    static char name[] = "control-tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}
