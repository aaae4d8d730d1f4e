/*
 * Decides whether a request may fetch an upload, and issues the signed queries that open a file
 * without a session. Allows first finds the meeting that owns the path; a file without one is
 * public, except for an unknown recording. For an owned file a valid signature is enough,
 * otherwise the session must be in the meeting or belong to an invited account. SignedQuery and
 * SignatureValid share one digest routine and the key drawn in the constructor.
 */
#include "DownloadAccess.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <array>

namespace {

// 256 bits, the digest's own size.
constexpr size_t kKeyWords = 8;

} // namespace

// The options are kept by reference, so they must outlive this object.
DownloadAccess::DownloadAccess(ServerDatabase& database, const ServerOptions& options, SessionAccount sessionAccount)
    : m_options(options)
    , m_sessionAccount(std::move(sessionAccount))
    , m_meetings(database)
    , m_files(database)
{
    std::array<quint32, kKeyWords> words{};
    QRandomGenerator::system()->generate(words.begin(), words.end());
    m_key = QByteArray(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof words));
}

qint64 DownloadAccess::MeetingOfRecording(const QString& fileName)
{
    // Eighteen digits always fit a qint64, so the conversion cannot overflow.
    static const QRegularExpression recording(QStringLiteral("^record-([0-9]{1,18})\\.mp4$"));
    const QRegularExpressionMatch match = recording.match(fileName);
    return match.hasMatch() ? m_meetings.MeetingOfRecord(match.captured(1).toLongLong()) : 0;
}

// A meeting id of 0 means opposite things in the two branches: a top-level "record-" name is
// refused, while a path inside a folder is served to everyone.
bool DownloadAccess::Allows(const QString& relative, const QUrlQuery& query, const QByteArray& session)
{
    qint64 meetingId = 0;
    if (!relative.contains(u'/')) {
        // The uploads' own folder holds the recordings: a name that looks
        // like one is served only as a recording of a known meeting.
        if (!relative.startsWith(QLatin1String("record-")))
            return true;
        meetingId = MeetingOfRecording(relative);
        if (meetingId == 0)
            return false;
    } else {
        meetingId = m_files.MeetingOfFileUrl(QStringLiteral("/uploads/") + relative);
        if (meetingId == 0)
            return true; // a document's pages or media, or nothing stored
    }
    return SignatureValid(relative, query) || MaySeeMeeting(meetingId, session);
}

bool DownloadAccess::MaySeeMeeting(qint64 meetingId, const QByteArray& session)
{
    if (session.isEmpty())
        return false;
    // Presence in the meeting is asked first and needs no account; without a standing callback
    // only the invitation counts.
    if (m_options.standing) {
        StandingQuestion question;
        question.meetingId = meetingId;
        question.session = session.toStdString();
        if (m_options.standing(question).InMeeting())
            return true;
    }
    return m_sessionAccount && m_meetings.IsInvited(meetingId, m_sessionAccount(session));
}

QString DownloadAccess::SignedQuery(const QString& relative) const
{
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + std::chrono::seconds(kSignedFor).count();
    return QStringLiteral("expires=%1&signature=%2").arg(expires).arg(QString::fromLatin1(Signature(relative, expires)));
}

bool DownloadAccess::SignatureValid(const QString& relative, const QUrlQuery& query) const
{
    bool numeric = false;
    const qint64 expires = query.queryItemValue(QStringLiteral("expires")).toLongLong(&numeric);
    const QByteArray signature = query.queryItemValue(QStringLiteral("signature")).toLatin1();
    // An address still works during the very second it expires, since only an earlier time is
    // refused.
    if (!numeric || signature.isEmpty() || expires < QDateTime::currentSecsSinceEpoch())
        return false;
    const QByteArray expected = Signature(relative, expires);
    // Compared in full whatever differs first, so the time tells nothing.
    if (signature.size() != expected.size())
        return false;
    char difference = 0;
    // Every differing bit is gathered by OR, so the result is zero only if all bytes match.
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= char(signature[i] ^ expected[i]);
    return difference == 0;
}

QByteArray DownloadAccess::Signature(const QString& relative, qint64 expires) const
{
    // The expiry is part of the signed message, so changing it in the address invalidates the
    // signature. The path must be spelled the same when signing and when checking, as the digest
    // covers its exact bytes.
    const QByteArray message = relative.toUtf8() + '\n' + QByteArray::number(expires);
    return QMessageAuthenticationCode::hash(message, m_key, QCryptographicHash::Sha256).toHex();
}
