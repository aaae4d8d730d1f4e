/*
 * Answers a GET for a recorded meeting with an HTML page. Route takes two ids and the session
 * cookie from the request and hands them to Render, which checks the ids, then the database, then
 * access, before it builds the page. Render gives back only a status and HTML, and Route turns
 * these into a response and adds the headers.
 */
#include "VodPlayerPage.h"

#include "DownloadAccess.h"
#include "ServerDatabase.h"
#include "SessionTable.h"

#include <QDir>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrlQuery>
#include <QVariant>

namespace {

// A positive decimal id that fits; anything else is no id (0).
qint64 IdOf(const QString& text)
{
    // Eighteen digits reach at most 999999999999999999, below the qint64 limit of about 9.22e18,
    // so the conversion below cannot overflow.
    if (text.isEmpty() || text.size() > 18) return 0;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    return text.toLongLong();
}

QByteArray NotFound()
{
    return QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Not found</title></head>"
                             "<body><p>This recording is not available.</p></body></html>");
}

QByteArray Refused()
{
    return QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Not allowed</title></head>"
                             "<body><p>Only the meeting's participants see its recordings.</p></body></html>");
}

} // namespace

void VodPlayerPage::Route(QHttpServer& server, ServerDatabase& database, DownloadAccess& access, const QString& uploadsDir)
{
    // The handler holds references to the database and the access object, so both must outlive the
    // route; the directory is captured by value.
    server.route(QLatin1String(kPath), QHttpServerRequest::Method::Get, [&database, &access, uploadsDir](const QHttpServerRequest& request) {
        const QUrlQuery query = request.query();
        const Page page = Render(database, access, query.queryItemValue(QStringLiteral("recordid")),
            query.queryItemValue(QStringLiteral("meetingid")), SessionTable::TokenFromCookieHeader(request.value("Cookie")),
            uploadsDir);
        QHttpServerResponse response("text/html; charset=utf-8", page.html,
                                     static_cast<QHttpServerResponse::StatusCode>(page.status));
        // Blocks everything but same-origin media, which the video needs, and inline styles, which
        // the page's style block needs.
        response.addHeader("Content-Security-Policy", "default-src 'none'; media-src 'self'; style-src 'unsafe-inline'");
        response.addHeader("Cache-Control", "no-store");
        return response;
    });
}

QString VodPlayerPage::LengthText(qint64 milliseconds)
{
    // 3599999 ms gives 3599 s and "59:59", while 3600000 ms gives "01:00:00". Fractions of a
    // second are dropped, and a negative length shows as "00:00".
    const qint64 seconds = qMax<qint64>(0, milliseconds / 1000);
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (seconds < 3600) return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
    return two(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60);
}

VodPlayerPage::Page VodPlayerPage::Render(ServerDatabase& database, DownloadAccess& access, const QString& recordIdText,
                                          const QString& meetingIdText, const QByteArray& session, const QString& uploadsDir)
{
    const qint64 recordId = IdOf(recordIdText);
    const qint64 meetingId = IdOf(meetingIdText);
    if (recordId == 0 || meetingId == 0) return {404, NotFound()};
    // Both ids must match the same row, so a recording asked for under another meeting's id ends
    // as 404 before access is even checked.
    const QVariant name = database.Scalar(
        QStringLiteral("SELECT name FROM records WHERE id = ? AND meeting_id = ?"), {recordId, meetingId});
    if (!name.isValid() || name.isNull()) return {404, NotFound()};
    if (!access.MaySeeMeeting(meetingId, session)) return {403, Refused()};
    const qint64 length = database.Scalar(QStringLiteral("SELECT duration_ms FROM records WHERE id = ?"), {recordId}, 0)
                              .toLongLong();
    const QString title = name.toString().toHtmlEscaped();
    QByteArray html;
    html += "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title.toUtf8() + "</title>"
            "<style>body{margin:0;background:#000;color:#fff;font-family:sans-serif}"
            "video{width:100%;max-height:90vh}p{margin:4px 8px}</style></head><body>";
    html += "<p><span id=\"name\">" + title.toUtf8() + "</span> <span id=\"length\">" + LengthText(length).toUtf8() +
            "</span></p>";
    // Built from the parsed number, not from the request's text, so the query cannot bring path
    // parts into the file name.
    const QString media = QStringLiteral("record-%1.mp4").arg(recordId);
    if (QFileInfo(QDir(uploadsDir).filePath(media)).isFile()) {
        // The signed query stands inside a quoted attribute, so it is HTML-escaped; the browser
        // undoes that before it requests the file.
        html += "<video id=\"player\" controls autoplay src=\"/uploads/" + media.toUtf8() + '?' +
                access.SignedQuery(media).toHtmlEscaped().toUtf8() + "\"></video></body></html>";
    } else {
        // Nothing was published while it ran (or it began before a restart):
        // a player would only stand at 0:00.
        html += "<p id=\"empty\">This recording holds no picture or sound: nothing was recorded while it ran.</p>"
                "</body></html>";
    }
    return {200, html};
}
