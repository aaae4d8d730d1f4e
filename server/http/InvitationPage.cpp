/*
 * Turns an invitation link into a small HTML page whose link joins the meeting. Respond looks the
 * serial up in the catalog, settles on a host and a visitor name, and builds the join address from
 * them; Page sends that and the 404 with the same headers. The form submits the name to the same
 * path as a query, so no state is kept between visits. SetListenAddress has to run before requests
 * are answered, or the fallback host is localhost without a port.
 */
#include "InvitationPage.h"

#include "MeetingCatalog.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

QHttpServerResponse Page(const QByteArray& html, QHttpServerResponse::StatusCode status)
{
    QHttpServerResponse response("text/html; charset=utf-8", html, status);
    // The page needs nothing but itself: no scripts, no outside content.
    response.addHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    response.addHeader("X-Content-Type-Options", "nosniff");
    return response;
}

} // namespace

void InvitationPage::SetListenAddress(const QHostAddress& address, quint16 port)
{
    m_listenAddress = address;
    m_listenPort = port;
}

bool InvitationPage::IsSerialPath(const QString& path)
{
    // At most 18 digits stay below 10^18, which fits a qint64, so the conversion in Respond cannot
    // overflow.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,%1}$").arg(kMaxSerialDigits));
    return digits.match(path).hasMatch();
}

QString InvitationPage::UsableHost(const QByteArray& hostHeader)
{
    // Host name labels or a dotted address, then at most a port of five
    // digits. Anything else (blanks, slashes, quotes, "@", brackets) could
    // bend the address the page hands out.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,252})(?::([0-9]{1,5}))?$"));
    // Latin-1 maps each byte to one character, so bytes outside ASCII simply fail the pattern.
    const QString text = QString::fromLatin1(hostHeader);
    const QRegularExpressionMatch match = host.match(text);
    if (!match.hasMatch())
        return {};
    // The pattern bounds only the number of digits: "host:70000" matches it and is refused here.
    if (match.hasCaptured(1)) {
        const int port = match.captured(1).toInt();
        if (port < 1 || port > 65535)
            return {};
    }
    return text;
}

QString InvitationPage::VisitorName(const QString& typed)
{
    QString name = typed.trimmed().left(kMaxNameLength);
    // Control characters have no place in a name on a roster.
    name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
    // Tested after the removal, so a name made only of control characters becomes "Guest" too.
    return name.isEmpty() ? QStringLiteral("Guest") : name;
}

QString InvitationPage::JoinAddress(const QString& host, qint64 meetingId, const QString& name, qint64 serial)
{
    // One pass: the encoded name's "%xx" must not be read as a placeholder.
    return QStringLiteral("ivra://%1/%2/%3/0/0/0/1/%4/")
        .arg(host, QString::number(meetingId), QString::fromLatin1(QUrl::toPercentEncoding(name)),
            QString::number(serial));
}

QString InvitationPage::FallbackHost() const
{
    QString address = m_listenAddress.toString();
    // Without brackets the colons of an IPv6 address would run into the port's. Visitors who came
    // by such an address end up here, as UsableHost refuses brackets.
    if (m_listenAddress.protocol() == QAbstractSocket::IPv6Protocol)
        address = u'[' + address + u']';
    return m_listenPort ? address + u':' + QString::number(m_listenPort) : address;
}

QHttpServerResponse InvitationPage::Respond(const QString& serialPath, const QHttpServerRequest& request) const
{
    // Converting before the check does no harm: text that is no number gives 0, and the check
    // below stops it before the catalog is asked. "007" and "7" are the same serial.
    const qint64 serial = serialPath.toLongLong();
    qint64 meetingId = 0;
    QString meetingName;
    if (!IsSerialPath(serialPath) || !m_meetings.MeetingBySerial(serial, &meetingId, &meetingName))
        return Page("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Not found</title></head>"
                    "<body><p>No meeting has this invitation.</p></body></html>",
            QHttpServerResponse::StatusCode::NotFound);
    QString host = UsableHost(request.value("Host"));
    if (host.isEmpty())
        host = FallbackHost();
    const QString name = VisitorName(request.query().queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded));
    const QString address = JoinAddress(host, meetingId, name, serial);
    // One call fills all the places, so a "%1" inside a meeting's name stays as it is. The serial
    // path goes in unescaped because only digits get this far.
    const QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
        "<h1>%1</h1>"
        "<form method=\"get\" action=\"/%2\"><label>Your name: <input name=\"name\" value=\"%3\" maxlength=\"%4\"></label> "
        "<button type=\"submit\">Use this name</button></form>"
        "<p><a id=\"join\" href=\"%5\">Join the meeting as %3</a></p>"
        "<p>Meeting address: <code>%6</code></p>"
        "</body></html>")
        .arg(meetingName.toHtmlEscaped(), serialPath, name.toHtmlEscaped(), QString::number(kMaxNameLength),
            address.toHtmlEscaped(), address.toHtmlEscaped());
    return Page(html.toUtf8(), QHttpServerResponse::StatusCode::Ok);
}
