/*
 * Turns a picture's address into a remote path and a local file path. Make checks the whole
 * address first and its last piece as a file name second, and fills the result only after both
 * pass, so a refused address leaves ok false and both paths empty.
 */
#include "PictureDownloadPath.h"

#include <QStringList>

bool PictureDownloadPath::IsPlainRelativeAddress(const QString& url)
{
    if (url.trimmed().isEmpty())
        return false;
    // No scheme, no credentials, no host, no Windows separators or controls:
    // the address is appended to the download server's and nothing more.
    if (url.contains(QLatin1Char(':')) || url.contains(QLatin1Char('@')) || url.contains(QLatin1Char('\\'))
        || url.contains(QLatin1String("//")) || url.contains(QLatin1Char('?')) || url.contains(QLatin1Char('#')))
        return false;
    for (QChar c : url)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    // Empty pieces are dropped, so an address of "/" alone has none and is refused. Make relies on
    // this when it takes the last piece.
    const QStringList pieces = url.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return false;
    for (const QString& piece : pieces)
        if (piece == QLatin1String("..") || piece == QLatin1String("."))
            return false;
    return true;
}

bool PictureDownloadPath::IsSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            return false;
    return true;
}

PictureDownloadPath::Result PictureDownloadPath::Make(const QString& fileUrl, unsigned userId,
                                                      const QString& picturesDir)
{
    Result result;
    if (!IsPlainRelativeAddress(fileUrl))
        return result;
    const QStringList pieces = fileUrl.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString last = pieces.last();
    if (!IsSafeFileName(last))
        return result;
    // For user 7 and "a/b.png" the remote path becomes "/a/b.png" and the local file "7-b.png".
    // Joining the pieces again also removes a trailing slash.
    result.ok = true;
    // The server's base address ends without a separator.
    result.remotePath = QLatin1Char('/') + pieces.join(QLatin1Char('/'));
    result.localPath = picturesDir + QLatin1Char('/') + QString::number(userId) + QLatin1Char('-') + last;
    return result;
}
