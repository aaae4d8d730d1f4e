/*
 * Rewrites the messenger's text into a web address in two steps, cutting first so that the prefix
 * check sees only what remains.
 */
#include "MeetingPageAddress.h"

#include <array>

namespace {

constexpr const char* kMeetingScheme = "ivra://";
constexpr const char* kPlainPrefix = "http://";
// The schemes the page may already carry; the view loads nothing else.
constexpr std::array<const char*, 2> kWebSchemes = {"http://", "https://"};

} // namespace

QString MeetingPageAddress::Make(const QString& given)
{
    QString address = given;
    const QString meetingScheme = QString::fromLatin1(kMeetingScheme);
    const qsizetype at = address.indexOf(meetingScheme, 0, Qt::CaseInsensitive);
    if (at >= 0)
        address = address.mid(at + meetingScheme.size());
    for (const char* scheme : kWebSchemes) {
        if (address.startsWith(QString::fromLatin1(scheme), Qt::CaseInsensitive))
            return address;
    }
    return QString::fromLatin1(kPlainPrefix) + address;
}
