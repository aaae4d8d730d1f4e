/*
 * Turns a class id into an object by way of the registry and a shared library. CoCreateInstance
 * gets a factory from CoGetClassObject, has it make one object and releases it. CoGetClassObject
 * reads the library's path, loads it through LoadComLibrary and calls its entry point.
 */
#include "ComCreate.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <map>
#include <mutex>

void* LoadComLibrary(const QString& absolutePath)
{
    // A bare name would send dlopen through the search path.
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath)) {
        qCWarning(lcComRegistry) << "refusing a library path that is not absolute:" << absolutePath;
        return nullptr;
    }
    static std::mutex mutex;
    static std::map<QString, void*> loaded;
    // The lock is held during dlopen so that two threads do not load one path twice. Code that
    // runs while a library loads must therefore not call this function.
    std::lock_guard lock(mutex);
    if (const auto it = loaded.find(absolutePath); it != loaded.end())
        return it->second;
    // RTLD_NOW makes an unresolved symbol fail here and not in a later call. RTLD_LOCAL keeps
    // apart the entry points that servers export under the same names.
    void* handle = dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qCWarning(lcComRegistry) << "cannot load" << absolutePath << dlerror();
        return nullptr;
    }
    loaded.emplace(absolutePath, handle); // never unloaded
    return handle;
}

HRESULT CoGetClassObject(REFCLSID clsid, unsigned context, REFIID riid, void** ppv, const ComRegistry& registry)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    // The tree is kept in a local for as long as the key found in it is used.
    const RegistryKey root = registry.Read();
    const RegistryKey* server =
        root.Find(QStringLiteral("CLSID/") + QString::fromStdString(GuidToString(clsid)) + QStringLiteral("/InprocServer32"));
    // The path is the key's default value, the one with an empty name.
    if (!server || !server->Value(QString()).isString())
        return REGDB_E_CLASSNOTREG;
    void* library = LoadComLibrary(server->Value(QString()).toString());
    if (!library)
        return CO_E_DLLNOTFOUND;
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(library, "DllGetClassObject"));
    if (!getClassObject)
        return CO_E_ERRORINDLL;
    return getClassObject(clsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, unsigned context, REFIID riid, void** ppv,
                         const ComRegistry& registry)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, IID_IClassFactory, reinterpret_cast<void**>(&factory), registry);
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, riid, ppv);
    // The factory is released whether or not it made an object.
    factory->Release();
    return hr;
}
