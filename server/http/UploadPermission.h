#pragma once

#include "MeetingCatalog.h"
#include "ServerOptions.h"

#include <QByteArray>
#include <QString>

class ServerDatabase;

// Who may store a file in a meeting: a participant of that meeting (his web
// session's media connection is in it), for a kind of file the meeting's
// features turn on, while the meeting's files stay within their bound.
// Asked once the upload's form names its meeting, before anything is kept.
class UploadPermission {
public:
    enum class Kind {
        SharedFile, // "conversion" "0": the shared-files page
        Document,   // "conversion" "1" or a converted page: the whiteboard's documents
        Picture,    // no "conversion": a participant's still picture
    };

    UploadPermission(ServerDatabase& database, const ServerOptions& options);

    // The kind of upload a form's fields make.
    static Kind KindOf(const QString& conversion, const QString& conversionDone);
    // Empty when `session` may store `bytes` more of this kind in the
    // meeting, which keeps `stored` already; else why not (the upload is
    // refused with 403).
    QString Refusal(qint64 meetingId, Kind kind, const QByteArray& session, qint64 bytes, qint64 stored);
    // What the meeting keeps in its upload folder, documents' pages included.
    // It walks the folder (thousands of files take tens of milliseconds), so
    // uploads ask it on their worker, not on the event loop.
    static qint64 StoredBytes(const QString& dataDir, qint64 meetingId);

private:
    const ServerOptions& m_options;
    MeetingCatalog m_meetings;
};
