#pragma once

#include "FileStore.h"
#include "MeetingCatalog.h"
#include "ServerOptions.h"

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

#include <chrono>
#include <functional>

class ServerDatabase;

// Who may fetch what of the uploads ("/uploads/<relative>"). A meeting's
// recordings ("record-<id>.mp4"), shared files and pictures go only to a
// participant of that meeting (the session of the request's cookie has its
// media connection in it) or to a session logged in to one of the meeting's
// accounts, or to whoever holds an address this server signed for that file
// and that has not expired (the recorded-meeting player's video gets one).
// Documents' pages and media, which the whiteboard's browser engine fetches
// without the session, and everything else stay public.
class DownloadAccess {
public:
    // How long a signed address lets its file be fetched: a recording's
    // player may seek in it for as long as a meeting runs.
    static constexpr std::chrono::hours kSignedFor{12};

    using SessionAccount = std::function<qint64(const QByteArray& session)>;

    DownloadAccess(ServerDatabase& database, const ServerOptions& options, SessionAccount sessionAccount);

    // Whether the request for `relative` (below "/uploads/"), with its query
    // and the session of its cookie, may have the file.
    bool Allows(const QString& relative, const QUrlQuery& query, const QByteArray& session);
    // Whether the session may see what the meeting stores of its own.
    bool MaySeeMeeting(qint64 meetingId, const QByteArray& session);
    // The meeting a recording's file name names ("record-<id>.mp4"); 0 for none.
    qint64 MeetingOfRecording(const QString& fileName);
    // "expires=<seconds since the epoch>&signature=<hex>" for `relative`, valid for kSignedFor.
    QString SignedQuery(const QString& relative) const;

private:
    bool SignatureValid(const QString& relative, const QUrlQuery& query) const;
    QByteArray Signature(const QString& relative, qint64 expires) const;

    const ServerOptions& m_options;
    SessionAccount m_sessionAccount;
    MeetingCatalog m_meetings;
    FileStore m_files;
    // A random key per run: a restart ends every signed address, as it ends every session.
    QByteArray m_key;
};
