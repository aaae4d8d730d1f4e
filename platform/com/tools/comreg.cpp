// comreg: registers in-process servers in the per-user component registry
// (or removes them with -u), as regsvr32 does: each library is loaded by its
// absolute path and its DllRegisterServer (DllUnregisterServer) is called.
//   comreg [-u] <library>...
// Exit status 0 when every library succeeded, 1 otherwise, 2 for bad usage.
#include "ComCreate.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>

#include <dlfcn.h>

int main(int argc, char** argv)
{
    bool unregister = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "-u") == 0) {
        unregister = true;
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: comreg [-u] <library>...\n");
        return 2;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    int status = 0;
    for (int i = first; i < argc; ++i) {
        const QString path = QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
        void* library = LoadComLibrary(path);
        if (!library) {
            std::fprintf(stderr, "comreg: %s: cannot load\n", argv[i]);
            status = 1;
            continue;
        }
        auto call = reinterpret_cast<DllRegisterServerFunction>(dlsym(library, entry));
        if (!call) {
            std::fprintf(stderr, "comreg: %s: no %s\n", argv[i], entry);
            status = 1;
            continue;
        }
        const HRESULT hr = call();
        if (FAILED(hr)) {
            std::fprintf(stderr, "comreg: %s: %s failed, 0x%08X\n", argv[i], entry, static_cast<unsigned>(hr));
            status = 1;
            continue;
        }
        std::printf("comreg: %s: %s\n", qUtf8Printable(path), unregister ? "unregistered" : "registered");
    }
    return status;
}
