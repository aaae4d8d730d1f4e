/*
 * Maps a dialog mode to its OK action and tests paths against the file system before they may be
 * opened.
 */
#include "RecordAddrRules.h"

#include <QFileInfo>

RecordAddr::OkAction RecordAddr::ForOk(int mode)
{
    switch (mode) {
    case 0:
        return OkAction::OpenRecording;
    case 1:
        return OkAction::SendOtherVote;
    default:
        return OkAction::Nothing;
    }
}

bool RecordAddr::MayOpenRecording(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A relative path fails even if it exists; isFile() follows symbolic links, so a link to a
    // regular file passes.
    return info.isAbsolute() && info.exists() && info.isFile();
}

bool RecordAddr::MayOpenDocument(const QString& path)
{
    if (!MayOpenRecording(path))
        return false;
    // The desktop's opener runs a launcher or an executable instead of showing it.
    const QFileInfo info(path);
    // suffix() is what follows the last dot, so "a.b.DESKTOP" is refused too.
    return !info.isExecutable() && info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) != 0;
}
