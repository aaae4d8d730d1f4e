#include "MeetingHttpServer.h"

#include "WebConnectionGuard.h"
#include "VoteResultPage.h"
#include "VodPlayerPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {

QHttpServerResponse TextResponse(const QByteArray& body, int status)
{
    return QHttpServerResponse("text/plain; charset=utf-8", body, static_cast<QHttpServerResponse::StatusCode>(status));
}

// The path below a prefix, decoded; empty when it leaves its folder.
QString SafeRelativePath(const QString& relative)
{
    const QStringList segments = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        if (segment == QLatin1String(".") || segment == QLatin1String("..") || segment.contains(u'\\') || segment.startsWith(u'.'))
            return {};
    }
    return segments.join(u'/');
}

// The movies keep the addresses their hosts load (a Flash file's name, any
// query); each is an HTML5 page of the web folder, served as a page.
struct MovieAddress {
    QLatin1String path;
    QLatin1String page;
};
constexpr MovieAddress kMovieAddresses[] = {
    {QLatin1String("static/flex/wb/Brisela.swf"), QLatin1String("static/flex/wb/index.html")},
};

} // namespace

MeetingHttpServer::MeetingHttpServer(ServerDatabase& database, const ServerOptions& options)
    : m_options(options)
    , m_gateway(database, options)
    , m_uploads(database, options, [this](const QByteArray& session) { return m_sessions.AccountOf(session); })
    , m_meetings(database)
    , m_invitations(m_meetings)
    , m_access(database, options, [this](const QByteArray& session) { return m_sessions.AccountOf(session); })
{
    m_server.route(QStringLiteral("/amfphp/json.php/<arg>"), QHttpServerRequest::Method::Post,
        [this](const QString& call, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            OnWebService(call, request, LaterReply(std::move(responder)));
        });
    m_server.route(QLatin1String(kUploadPath), QHttpServerRequest::Method::Post,
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            OnUpload(request, LaterReply(std::move(responder)));
        });
    m_server.route(QStringLiteral("/uploads/<arg>"), QHttpServerRequest::Method::Get,
        [this](const QUrl& relative, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            // A meeting's own files only to its people, decided before the file is looked at.
            if (!m_access.Allows(relative.path(), request.query(), SessionTable::TokenFromCookieHeader(request.value("Cookie"))))
                return TextResponse("not yours: join its meeting or sign in to one of its accounts", 403).write(std::move(responder));
            OnDownload(relative.path(), request, std::move(responder));
        });
    m_server.route(QLatin1String(kLocationPath), QHttpServerRequest::Method::Get,
        [this](const QHttpServerRequest& request) { return OnLocation(request); });
    VoteResultPage::Route(m_server, database);
    VodPlayerPage::Route(m_server, database, m_access, UploadService::UploadsRoot(options.dataDir));
    // "/<serial>": an invitation link's page; any other path is static content.
    m_server.route(QStringLiteral("/<arg>"), QHttpServerRequest::Method::Get,
        [this](const QUrl& relative, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            if (InvitationPage::IsSerialPath(relative.path()))
                return m_invitations.Respond(relative.path(), request).write(std::move(responder));
            m_downloads.Respond(StaticPath(relative.path()), request, std::move(responder));
        });
}

quint16 MeetingHttpServer::Listen()
{
    WebConnectionGuard::Settings guard;
    if (m_options.maxConnections > 0)
        guard.limits.maxConnections = size_t(m_options.maxConnections);
    if (m_options.maxConnectionsPerAddress > 0)
        guard.limits.maxPerAddress = size_t(m_options.maxConnectionsPerAddress);
    guard.headerTimeout = std::chrono::seconds(m_options.httpHeaderSeconds);
    guard.idleTimeout = std::chrono::seconds(m_options.httpIdleSeconds);
    guard.maxUploadBytes = m_options.maxUploadBytes;
    guard.maxBodyBytes = m_options.maxRequestBytes;
    guard.uploadPath = kUploadPath;
    guard.spoolDir = QDir(m_options.dataDir).absoluteFilePath(QStringLiteral("spool"));
    // Only a client that has talked to the web service (signed in, or joined
    // as a guest) may store files here.
    guard.uploadSession = [this](const QByteArray& cookieHeader) {
        return m_sessions.Has(SessionTable::TokenFromCookieHeader(cookieHeader));
    };
    guard.uploadHandler = [this](const QByteArray& contentType, const QString& bodyPath, const QByteArray& cookieHeader,
                              WebConnectionGuard::Settings::UploadAnswer answer) {
        m_uploads.HandleFile(contentType, bodyPath, SessionTable::TokenFromCookieHeader(cookieHeader), std::move(answer));
    };
    // Owned by the web server, which takes its connections.
    auto* listener = new WebConnectionGuard(guard, &m_server);
    if (!listener->listen(m_options.listenAddress, m_options.httpPort)) {
        delete listener;
        return 0;
    }
    m_server.bind(listener);
    m_invitations.SetListenAddress(m_options.listenAddress, listener->serverPort());
    return listener->serverPort();
}

void MeetingHttpServer::Close()
{
    for (QTcpServer* listener : m_server.servers())
        listener->close();
}

MeetingHttpServer::Reply MeetingHttpServer::LaterReply(QHttpServerResponder&& responder)
{
    // QtHttpServer 6.4's responder holds its socket by a bare pointer, and
    // the socket is deleted once its peer hangs up: the answer goes out only
    // while the connection is there.
    const QPointer<QTcpSocket> socket(responder.socket());
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    return [socket, held](const QHttpServerResponse& response) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            response.write(std::move(*held));
    };
}

void MeetingHttpServer::OnWebService(const QString& call, const QHttpServerRequest& request, Reply reply)
{
    QByteArray token = SessionTable::TokenFromCookieHeader(request.value("Cookie"));
    // Every web client gets a session at its first call, so that its media
    // connection can name it (the chair grant follows the session).
    const bool newSession = !m_sessions.Has(token);
    if (newSession)
        token = m_sessions.Open(0);
    m_sessions.Touch(token);
    const qint64 account = m_sessions.AccountOf(token);
    // Answered now, or later from the event loop (a password check): the
    // session table is asked again then.
    m_gateway.Call(call, request.body(), account, token, request.remoteAddress().toString(),
        [this, token, newSession, reply = std::move(reply)](const MethodResult& result) {
            const QByteArray body = WebServiceGateway::ReplyBody(result);
            if (result.IsError())
                return reply(TextResponse(body, result.httpStatus));
            QHttpServerResponse response("application/json", body);
            QByteArray cookie = token;
            if (result.loginAccount != 0)
                cookie = m_sessions.Open(result.loginAccount);
            if (!cookie.isEmpty() && (newSession || result.loginAccount != 0))
                response.addHeader("Set-Cookie",
                    QByteArray(SessionTable::kCookieName) + '=' + cookie + "; Path=/; HttpOnly; SameSite=Strict");
            reply(response);
        });
}

void MeetingHttpServer::OnUpload(const QHttpServerRequest& request, Reply reply)
{
    // The listener takes every upload to its spool and answers it there; a
    // request that still reaches this route is answered the same way, from
    // memory.
    const QByteArray session = SessionTable::TokenFromCookieHeader(request.value("Cookie"));
    if (!m_sessions.Has(session))
        return reply(TextResponse(WebConnectionGuard::kNoSessionRefusal, 401));
    m_uploads.Handle(request.value("Content-Type"), request.body(), session, [reply = std::move(reply)](int status, const QByteArray& text) {
        reply(TextResponse(text, status));
    });
}

void MeetingHttpServer::OnDownload(const QString& relative, const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    m_downloads.Respond(UploadService::PathOfUrl(m_options.dataDir, QStringLiteral("/uploads/") + relative), request,
        std::move(responder));
}

QHttpServerResponse MeetingHttpServer::OnLocation(const QHttpServerRequest& request)
{
    // Answered here instead of by an outside service: the location of a
    // loopback or local-network caller is this machine. Wrapped in a script
    // statement as such services answer; the client cuts out the object.
    const QJsonObject location{
        {QStringLiteral("ret"), 1},
        {QStringLiteral("ip"), request.remoteAddress().toString()},
        {QStringLiteral("country"), QStringLiteral("Local")},
        {QStringLiteral("province"), QString()},
        {QStringLiteral("city"), QStringLiteral("Local network")},
        {QStringLiteral("isp"), QStringLiteral(" (meetingd)")},
    };
    return QHttpServerResponse("application/javascript",
        "var remote_ip_info = " + QJsonDocument(location).toJson(QJsonDocument::Compact) + ";");
}

QString MeetingHttpServer::StaticPath(const QString& relative) const
{
    if (m_options.webDir.isEmpty())
        return {};
    QString safe = SafeRelativePath(relative);
    if (safe.isEmpty() && !relative.isEmpty() && relative != QLatin1String("/"))
        return {};
    const QString root = QDir::cleanPath(QDir(m_options.webDir).absolutePath());
    for (const MovieAddress& movie : kMovieAddresses) {
        if (safe == movie.path)
            return root + u'/' + movie.page;
    }
    QString path = QDir::cleanPath(root + u'/' + safe);
    if (QFileInfo(path).isDir())
        path += QStringLiteral("/index.html");
    if (path != root && !path.startsWith(root + u'/'))
        return {};
    return path;
}
