/*
 * Opens the library and looks up its one entry point; a failed step leaves its reason in m_error
 * and returns false.
 */
#include "CalvexLoader.h"

#include <QCoreApplication>
#include <QDir>

#include <dlfcn.h>

CalvexLoader::~CalvexLoader() = default;

QString CalvexLoader::BuildLibraryFolder()
{
    const QByteArray bin = qgetenv("TESSALY_BIN_DIR");
    return bin.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(bin);
}

bool CalvexLoader::Load(const QString& folder)
{
    const QByteArray path = QDir(folder).filePath(QStringLiteral("libCalvex.so")).toLocal8Bit();
    // RTLD_NOW makes an unresolved symbol fail here, with a text from dlerror, and not at some
    // later call.
    m_handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    m_entry = reinterpret_cast<CreateMeetingFunction>(dlsym(m_handle, "CreateMeeting"));
    if (!m_entry) {
        m_error = QStringLiteral("no CreateMeeting in ") + QString::fromLocal8Bit(path);
        return false;
    }
    return true;
}
