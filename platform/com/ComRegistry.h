#pragma once
// The per-user component registry: one file, registry.json, in the per-user
// folder ($TESSALY_HOME, else $XDG_CONFIG_HOME/tessaly). It is read whole;
// changes are made under a lock file on a fresh read and written to a
// temporary file that replaces the old one, so two programs registering at
// once lose no key and a reader never sees half a file.

#include "ComTypes.h"
#include "RegistryKey.h"

#include <QLoggingCategory>
#include <QString>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcComRegistry)

class ComRegistry
{
public:
    // The registry of the current user.
    static QString DefaultPath();

    explicit ComRegistry(QString path = DefaultPath());

    const QString& Path() const { return m_path; }

    // The whole tree. A missing file is an empty registry; a damaged one is
    // reported and read as empty (Damaged() then says so).
    RegistryKey Read() const;
    bool Damaged() const { return m_damaged; }

    // Reads, lets `change` edit the tree and writes it back, all under the
    // lock. A damaged file is kept beside as registry.json.damaged before it is
    // replaced. S_OK, or REGDB_E_WRITEREGDB when the lock or the write fails.
    HRESULT Update(const std::function<void(RegistryKey& root)>& change);

    // Parses file contents; false (and an empty root) on anything malformed.
    static bool Parse(const QByteArray& bytes, RegistryKey& root);

private:
    QString m_path;
    mutable bool m_damaged = false;
};
