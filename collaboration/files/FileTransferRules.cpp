/*
 * Keeps no state: each function works from its arguments alone. Two turn byte counts into display
 * values, and two deal with a peer's strings, one refusing a bad URL outright, the other repairing
 * a file name.
 */
#include "FileTransferRules.h"

#include <algorithm>

QString FileTransferRules::SizeText(uint64_t bytes)
{
    // The comparison is strict, so exactly 1 MiB reads "1024 K". The shift drops the fraction:
    // 3000000 bytes read "2 M".
    if (bytes > (uint64_t{1} << 20))
        return QStringLiteral("%1 M").arg(bytes >> 20);
    if (bytes > 1024)
        return QStringLiteral("%1 K").arg(bytes >> 10);
    return QString::number(bytes);
}

int FileTransferRules::Percent(uint64_t done, uint64_t total)
{
    if (total == 0)
        return 0;
    // In long double: done x 100 could pass 64 bits for a peer's odd size.
    const long double percent = static_cast<long double>(done) * 100.0L / static_cast<long double>(total);
    return static_cast<int>(std::min<long double>(percent, 100.0L));
}

bool FileTransferRules::IsSafeDownloadUrl(std::string_view url, std::string_view meetingId)
{
    // The id becomes a folder in the prefix below, so an id such as ".." would lead out of the
    // uploads folder.
    if (meetingId.empty() || meetingId.find_first_of("/\\.") != std::string_view::npos)
        return false;
    const std::string prefix = "/uploads/" + std::string(meetingId) + "/";
    if (url.substr(0, prefix.size()) != prefix)
        return false;
    const std::string_view name = url.substr(prefix.size());
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
            || c == '_';
    });
}

QString FileTransferRules::SaveName(const QString& fileName)
{
    // Without any separator both searches give -1, and mid(0) keeps the whole name.
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    QString name;
    for (const QChar c : fileName.mid(slash + 1))
        if (c.category() != QChar::Other_Control && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            name += c;
    name = name.trimmed().left(kMaxSaveNameLength);
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QStringLiteral("download");
    return name;
}
