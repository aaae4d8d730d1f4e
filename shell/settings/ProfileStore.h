#pragma once
// The settings files of Profiles/: one AMFVariant per file, in its Serialize
// bytes and nothing else. Files are written to a temporary file and renamed,
// so a crash never leaves half a file; they are read whole, and a damaged or
// oversized file is reported and read as nothing saved, never half applied.

#include "AMFVariant.h"

#include <QString>

enum class ProfileStatus {
    Ok,
    Missing,     // no such file: nothing saved yet
    Damaged,     // the bytes are not one whole settings value
    TooLarge,    // larger than kMaxFileSize: not read at all
    Unreadable,  // exists but cannot be opened or read
    WriteFailed, // the folder or the temporary file could not be written
    BadName,     // a name that is not a bare file name
};

// A short English text for diagnostics ("damaged", ...).
const char* ProfileStatusText(ProfileStatus status);

class ProfileStore
{
public:
    // Settings records are a few hundred bytes; anything this large is not ours.
    static constexpr qint64 kMaxFileSize = 1 << 20;

    explicit ProfileStore(QString folder);
    // The Profiles/ folder of the per-user folder (ShellFolders.h).
    static ProfileStore ForUser();

    const QString& Folder() const { return m_folder; }
    // folder + "/" + name; empty for a bad name.
    QString PathOf(const QString& name) const;
    // A bare file name: not empty, no "/" or "\", not "." or "..", no NUL.
    static bool IsValidName(const QString& name);

    // Replaces the file by the value's bytes (temporary file, then rename).
    // Creates the folder when it is missing.
    ProfileStatus Save(const QString& name, const AMFVariant& value) const;
    // value is the stored value for Ok and null for every other status. A
    // damaged, oversized or unreadable file is also reported with qWarning.
    ProfileStatus Load(const QString& name, AMFVariant& value) const;
    // Load for a record: a stored null is Missing (nothing saved) and a value
    // that is not an object is Damaged.
    ProfileStatus LoadRecord(const QString& name, AMFVariant& record) const;

private:
    QString m_folder;
};
