/*
 * Builds the default recording path, splits a typed one, and tests a folder by creating a
 * short-lived file in it.
 */
#include "RecordPath.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

QString RecordPath::DefaultFolder(const QString& userDataFolder)
{
    return userDataFolder + QStringLiteral("/Record");
}

QString RecordPath::DefaultName(const QDateTime& localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    // Zero padding keeps the width fixed: month 2 becomes "02". Two times in the same minute give
    // the same name.
    return QString::asprintf("%4d%02d%02d%02d%02d", date.year(), date.month(), date.day(), time.hour(),
                             time.minute()) +
           QStringLiteral(".asf");
}

RecordTarget RecordPath::Split(const QString& text, const QString& defaultFolder)
{
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {defaultFolder, text};
    // "/talk.asf" gives an empty folder, which PrepareFolder refuses.
    return {text.left(slash), text.mid(slash + 1)};
}

bool RecordPath::PrepareFolder(const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return false;
    // Permissions alone do not tell (a read-only mount, a full disk): try it.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".record-XXXXXX")));
    // QTemporaryFile removes the probe when it goes out of scope, so a successful test leaves no
    // file behind.
    return probe.open();
}
