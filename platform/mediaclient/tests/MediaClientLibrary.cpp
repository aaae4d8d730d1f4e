/*
 * Loads the library on the first call and keeps its initialized client for the life of the
 * process; after a failure, later calls repeat the stored message without trying again.
 */
#include "MediaClientLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

CRtmpClient* LoadRtmpClient(std::string* error) {
    // Declared first because the initializer of the client writes to it.
    static std::string failure;
    static CRtmpClient* client = []() -> CRtmpClient* {
        const char* bin = std::getenv("TESSALY_BIN_DIR");
        const std::string path = bin ? std::string(bin) + "/libProxy.so" : std::string("libProxy.so");
        // The handle is never closed, so the client's code stays mapped.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            failure = std::string("cannot load ") + path + ": " + dlerror();
            return nullptr;
        }
        auto get = reinterpret_cast<GetRtmpClientFunction>(dlsym(library, "GetRtmpClient"));
        if (get == nullptr) {
            failure = path + " lacks GetRtmpClient";
            return nullptr;
        }
        CRtmpClient* found = get();
        found->Initialize();
        return found;
    }();
    if (client == nullptr && error != nullptr) *error = failure;
    return client;
}
