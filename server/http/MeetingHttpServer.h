#pragma once

#include "DownloadResponder.h"
#include "DownloadAccess.h"
#include "InvitationPage.h"
#include "MeetingCatalog.h"
#include "ServerOptions.h"
#include "SessionTable.h"
#include "UploadService.h"
#include "WebServiceGateway.h"

#include <QHttpServer>
#include <QString>

#include <functional>

class ServerDatabase;
class QHttpServerRequest;
class QHttpServerResponse;
class QHttpServerResponder;

// meetingd's web side: the JSON web service, uploads and downloads, static
// web content from the web folder and the IP-location lookup, on one port.
class MeetingHttpServer {
public:
    static constexpr char kGatewayPath[] = "/amfphp/json.php/";
    static constexpr char kUploadPath[] = "/upload";
    static constexpr char kLocationPath[] = "/iplookup";

    MeetingHttpServer(ServerDatabase& database, const ServerOptions& options);

    // Listens on the options' address and HTTP port (0 picks a free one);
    // returns the port, 0 on failure.
    quint16 Listen();
    // Stops taking connections (an orderly stop of meetingd).
    void Close();
    // The account a web session logged in to; 0 for a guest's or an unknown one.
    qint64 SessionAccount(const QByteArray& token) { return m_sessions.AccountOf(token); }
    // Whether a media connection is linked to a session: such a session is
    // neither pushed out nor ended for idleness.
    void SetSessionInUse(SessionTable::InUse inUse) { m_sessions.SetInUse(std::move(inUse)); }

private:
    // Sends a request's answer, now or later (from the event loop).
    using Reply = std::function<void(const QHttpServerResponse&)>;
    static Reply LaterReply(QHttpServerResponder&& responder);
    void OnWebService(const QString& call, const QHttpServerRequest& request, Reply reply);
    void OnUpload(const QHttpServerRequest& request, Reply reply);
    void OnDownload(const QString& relative, const QHttpServerRequest& request, QHttpServerResponder&& responder);
    QHttpServerResponse OnLocation(const QHttpServerRequest& request);
    // The file of the web folder a path names; empty for none.
    QString StaticPath(const QString& relative) const;

    const ServerOptions& m_options;
    WebServiceGateway m_gateway;
    UploadService m_uploads;
    SessionTable m_sessions;
    MeetingCatalog m_meetings;
    InvitationPage m_invitations;
    DownloadAccess m_access;
    // Before the server: its connections' downloads end with them.
    DownloadResponder m_downloads;
    QHttpServer m_server;
};
