/*
 * Keeps the registry tree as one JSON document that is loaded and saved as a whole. Update holds
 * its lock file from before its own read until after the save, while a plain Read takes no lock
 * and relies on the save replacing the file in one step. Both go through m_damaged, which Read
 * sets anew and Update consults right after reading.
 */
#include "ComRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcComRegistry, "tessaly.com.registry")

namespace {

constexpr int kLockWaitMs = 10000;
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

} // namespace

QString ComRegistry::DefaultPath()
{
    // The same per-user folder the program keeps its settings in.
    QString home = qEnvironmentVariable("TESSALY_HOME");
    // A variable set to nothing counts the same as one that is not set.
    if (home.isEmpty())
        home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tessaly");
    return QDir::cleanPath(home) + QStringLiteral("/registry.json");
}

ComRegistry::ComRegistry(QString path) : m_path(std::move(path)) {}

bool ComRegistry::Parse(const QByteArray& bytes, RegistryKey& root)
{
    root = RegistryKey();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    return root.FromJson(document.object());
}

RegistryKey ComRegistry::Read() const
{
    // Cleared first, so the flag describes the latest read; a missing file leaves it false.
    m_damaged = false;
    RegistryKey root;
    QFile file(m_path);
    if (!file.exists())
        return root;
    if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcComRegistry) << "cannot read" << m_path;
        m_damaged = true;
        return root;
    }
    if (!Parse(file.readAll(), root)) {
        qCWarning(lcComRegistry) << "damaged registry file, read as empty:" << m_path;
        m_damaged = true;
    }
    return root;
}

HRESULT ComRegistry::Update(const std::function<void(RegistryKey& root)>& change)
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcComRegistry) << "cannot make the folder of" << m_path;
        return REGDB_E_WRITEREGDB;
    }
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // A lock file older than 30 seconds may be taken over by another process, so a change has to
    // finish well within that time.
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(kLockWaitMs)) {
        qCWarning(lcComRegistry) << "registry is locked:" << m_path;
        return REGDB_E_WRITEREGDB;
    }
    RegistryKey root = Read();
    if (m_damaged) {
        // Keep what was there for a person to look at; the new file starts empty.
        const QString keep = m_path + QStringLiteral(".damaged");
        // QFile::copy does not overwrite, so an earlier kept copy has to go first.
        QFile::remove(keep);
        QFile::copy(m_path, keep);
    }
    change(root);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcComRegistry) << "cannot write" << m_path;
        return REGDB_E_WRITEREGDB;
    }
    // An error in this write makes commit() return false, so the check below covers both steps.
    file.write(QJsonDocument(root.ToJson()).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qCWarning(lcComRegistry) << "cannot write" << m_path;
        return REGDB_E_WRITEREGDB;
    }
    // The damaged contents have been replaced; on the failed paths above the flag keeps what Read
    // found.
    m_damaged = false;
    return S_OK;
}
