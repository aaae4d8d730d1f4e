#pragma once

#include <QByteArray>
#include <QString>

class DownloadAccess;
class QHttpServer;
class ServerDatabase;

// The recorded-meeting player the client's page opens:
// "/static/flex/VODPlayer.swf?recordid=<id>&meetingid=<id>" answered as an
// HTML5 page (a route of its own, before the static route that would hand a
// ".swf" name out as a download). It shows the recording's name and length
// and plays its stored media file, "/uploads/record-<id>.mp4"; a recording
// without that file (it kept no media, or it started before meetingd last
// restarted) says so in place of a player that would stand at 0:00. A
// recording that is not that meeting's is not found, so one meeting's page
// cannot open another's recordings. Only those who may see the meeting's
// recordings (DownloadAccess: a participant of the meeting, or a session
// logged in to one of its accounts) get the page, 403 anybody else; its
// video's address is signed for a while, so the browser engine's media
// requests need no session of their own. The stored name is escaped; the
// page runs no script.
class VodPlayerPage {
public:
    static constexpr char kPath[] = "/static/flex/VODPlayer.swf";

    struct Page {
        int status = 200;
        QByteArray html;
    };

    // `uploadsDir`: where the recordings' media files are.
    static void Route(QHttpServer& server, ServerDatabase& database, DownloadAccess& access, const QString& uploadsDir);
    // 404 for a malformed id, an unknown recording or another meeting's; 403
    // when the session of the request may not see the meeting's recordings.
    static Page Render(ServerDatabase& database, DownloadAccess& access, const QString& recordIdText,
        const QString& meetingIdText, const QByteArray& session, const QString& uploadsDir);
    // "mm:ss" below an hour, else "hh:mm:ss".
    static QString LengthText(qint64 milliseconds);
};
