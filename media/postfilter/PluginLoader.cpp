/*
 * Turns a plug-in file name into a record appended to the caller's array, where a library that
 * does not open and one without the entry are logged apart and both leave the array and count as
 * they were.
 */
#include "PluginLoader.h"

#include "ComRegistrar.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcPostFilter, "tessaly.postfilter")

QString PluginLoader::OwnFolder()
{
    const QString path = ComRegistrar::ModulePath(reinterpret_cast<const void*>(&PluginLoader::OwnFolder));
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

void PluginLoader::Load(const QString& folder, const char* fileName, PPFilterPluginInfo* (&plugins)[kMaxPlugins],
                        int& count)
{
    if (count >= kMaxPlugins)
        return;
    errno = 0;
    void* library = nullptr;
    if (!folder.isEmpty()) {
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(fileName);
        // RTLD_NOW makes an unresolved symbol fail here instead of during a frame, and RTLD_LOCAL
        // keeps the equally named exports of several plug-ins apart.
        library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    } else {
        errno = ENOENT;
    }
    if (!library) {
        // dlopen and dlsym report through dlerror and need not set errno, so ENOENT stands in for
        // 0 and the line never reads err=0.
        const int error = errno ? errno : ENOENT;
        qCDebug(lcPostFilter, "err=%d", error);
        return;
    }
    errno = 0;
    auto entry = reinterpret_cast<GetPPFilterPluginInfoFunction>(dlsym(library, kPPFilterPluginEntry));
    if (!entry) {
        const int error = errno ? errno : ENOENT;
        qCDebug(lcPostFilter, "err44444=%d", error);
        return; // the library stays loaded, as every loaded plug-in library does
    }
    if (PPFilterPluginInfo* info = entry())
        plugins[count++] = info;
}
