/*
 * Sorts the version check's reply and starts the updater from it. ReadVersionReply fills the reply
 * only after both strings have passed their checks, BuildUpdaterUrl joins the escaped fields with
 * "-", and StartUpdater hands the finished URL to the desktop.
 */
#include "UpdaterAddress.h"

#include "PercentCoding.h"

#include <QProcess>
#include <QUrl>

namespace {
constexpr int kMaxVersionLength = 64;
constexpr int kMaxDownloadLength = 2048;

bool IsValidVersion(const QString& version)
{
    if (version.isEmpty() || version.size() > kMaxVersionLength)
        return false;
    for (QChar c : version) {
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                             (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('.') ||
                             c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!allowed)
            return false;
    }
    return true;
}

bool IsValidDownloadAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > kMaxDownloadLength)
        return false;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}
} // namespace

VersionReplyStatus ReadVersionReply(const AMFVariant& result, VersionReply& reply)
{
    reply = VersionReply();
    // true and false mean the same here; only the type counts.
    if (result.Type() == VT_Bool)
        return VersionReplyStatus::Current;
    // The size test stands before the indexing, so elements 0 and 1 are read only from an array
    // that has them.
    if (!result.IsArray() || result.MapSize() < 2 || result[0].Type() != VT_String || result[1].Type() != VT_String)
        return VersionReplyStatus::Invalid;
    const QString version = QString::fromStdString(result[0].AsString());
    const QString address = QString::fromStdString(result[1].AsString());
    if (!IsValidVersion(version) || !IsValidDownloadAddress(address))
        return VersionReplyStatus::Invalid;
    reply.version = version;
    reply.downloadAddress = address;
    return VersionReplyStatus::NewVersion;
}

QString BuildUpdaterUrl(const VersionReply& reply, const QString& addressCopy, const QString& localeName)
{
    // All four fields go into one arg() call on purpose. Chained calls would search the text
    // already inserted, and an escape such as "%2F" would be taken for the marker "%2".
    return QStringLiteral("IVRAUpdate://%1-%2-%3-%4-1-")
        .arg(QString::fromLatin1(PercentEncodeField(reply.version)),
             QString::fromLatin1(PercentEncodeField(addressCopy)),
             QString::fromLatin1(PercentEncodeField(reply.downloadAddress)),
             QString::fromLatin1(PercentEncodeField(localeName)));
}

bool StartUpdater(const QString& updaterUrl)
{
    if (!updaterUrl.startsWith(QLatin1String("IVRAUpdate://")))
        return false;
    // The URL is a single argument, so no quoting is needed. True means that xdg-open was started,
    // not that an updater answered.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {updaterUrl});
}
