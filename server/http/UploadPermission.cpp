/*
 * Decides whether an upload may be stored, and counts what a meeting already holds. KindOf turns
 * the form's fields into a kind, StoredBytes gives the bytes on disk, and Refusal takes both and
 * returns the first reason against the upload.
 */
#include "UploadPermission.h"

#include "UploadService.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

// Positions of the feature string that turn a kind of upload on.
constexpr int kWhiteboardFeature = 2;
constexpr int kFileTransferFeature = 9;

} // namespace

UploadPermission::UploadPermission(ServerDatabase& database, const ServerOptions& options)
    : m_options(options)
    , m_meetings(database)
{
}

UploadPermission::Kind UploadPermission::KindOf(const QString& conversion, const QString& conversionDone)
{
    // A finished conversion outranks the other field: "conversion" "0" with conversionDone "1" is
    // still a Document.
    if (conversionDone == QLatin1String("1") || conversion == QLatin1String("1"))
        return Kind::Document;
    if (conversion == QLatin1String("0"))
        return Kind::SharedFile;
    return Kind::Picture;
}

QString UploadPermission::Refusal(qint64 meetingId, Kind kind, const QByteArray& session, qint64 bytes, qint64 stored)
{
    // Without a lookup or a session token this default standing is what gets judged below.
    MeetingStanding standing;
    if (m_options.standing && !session.isEmpty()) {
        StandingQuestion question;
        question.meetingId = meetingId;
        question.session = session.toStdString();
        standing = m_options.standing(question);
    }
    if (!standing.InMeeting())
        return QStringLiteral("not a participant of the meeting");
    if (kind == Kind::SharedFile && !m_meetings.FeatureOn(meetingId, kFileTransferFeature))
        return QStringLiteral("the meeting has no shared files");
    if (kind == Kind::Document && !m_meetings.FeatureOn(meetingId, kWhiteboardFeature))
        return QStringLiteral("the meeting has no whiteboard documents");
    // Reaching the bound exactly is allowed. The shift turns bytes into MiB: the default of 1 <<
    // 30 reads as 1024.
    if (stored + bytes > m_options.maxMeetingUploadBytes)
        return QStringLiteral("the meeting's files are at their bound of %1 MiB").arg(m_options.maxMeetingUploadBytes >> 20);
    return QString();
}

qint64 UploadPermission::StoredBytes(const QString& dataDir, qint64 meetingId)
{
    // A meeting without a folder yet gives nothing to walk, so its total is 0.
    qint64 total = 0;
    QDirIterator files(UploadService::UploadsRoot(dataDir) + u'/' + QString::number(meetingId), QDir::Files | QDir::Hidden,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        total += files.fileInfo().size();
    }
    return total;
}
