#pragma once
// Where a local recording goes: the default path the record dialog offers,
// the split of the typed path into folder and file name, and the test that
// the folder can take the file.

#include <QDateTime>
#include <QString>

struct RecordTarget
{
    QString folder; // without a trailing "/"
    QString fileName;
};

namespace RecordPath {

// "<per-user folder>/Record" (no trailing "/").
QString DefaultFolder(const QString& userDataFolder);
// The local time as "%4d%02d%02d%02d%02d" followed by ".asf".
QString DefaultName(const QDateTime& localTime);

// Split at the last "/": the part before it is the folder, the part after it
// the name. A name without a folder goes into the default folder, not the
// file system's root.
RecordTarget Split(const QString& text, const QString& defaultFolder);

// Makes the folder when missing and checks that a file can be written in
// it; false when not (the dialog then stays open and says so).
bool PrepareFolder(const QString& folder);

} // namespace RecordPath
