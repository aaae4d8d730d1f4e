/*
 * Turns a meeting address into typed fields and writes such addresses back out. Parse splits the
 * text at "/", decodes each piece, checks scheme, host and port, and replaces the object with the
 * result once all checks have passed. Build and BuildUpdaterCopy go the other way through one
 * shared helper that escapes each piece, so a name holding "/" survives the round trip. WebBaseUrl
 * puts host and port into the URL unescaped and so relies on the checks made by Parse.
 */
#include "MeetingAddress.h"

#include "PercentCoding.h"

#include <QStringDecoder>
#include <QStringList>

#include <climits>

const char* const kMeetingAddressError = "command-line parameter error !";

namespace {

// Decodes one piece; false for an escape that gives NUL or for bytes that are
// not UTF-8, so no piece can hide a cut or carry undecodable text.
bool DecodePiece(const QString& piece, QString& text)
{
    // Escapes stand for bytes, not characters: the three in "%E5%BC%A0" form one character only
    // after all are decoded, so UTF-8 is checked afterwards.
    const QByteArray bytes = PercentDecode(piece.toUtf8());
    if (bytes.contains('\0'))
        return false;
    // Stateless makes a sequence cut off at the end of the piece an error, instead of keeping it
    // for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool IsHostCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
           c == QLatin1Char('_');
}

// The host becomes the base of every web-service address: a host name or an
// IPv4 address, nothing that could add a path, a user or another scheme.
bool IsValidHost(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (QChar c : host) {
        if (!IsHostCharacter(c))
            return false;
    }
    return true;
}

bool IsValidPort(const QString& port)
{
    if (port.isEmpty())
        return true;
    bool ok = false;
    const int value = port.toInt(&ok);
    // toInt reads "+80" as 80, but the port is kept as text and goes into the URL as written, so a
    // leading plus is refused here.
    return ok && value >= 1 && value <= 65535 && port.front() != QLatin1Char('+');
}

// "host:port/" with both parts escaped but the ":" kept, then the others.
QString Pieces(const QString& host, const QString& port, const QStringList& pieces)
{
    // The ":" is written for an empty port too; Parse skips the empty part of "srv:" and reads it
    // as no port.
    QString text = QString::fromLatin1(PercentEncode(host)) + QLatin1Char(':') +
                   QString::fromLatin1(PercentEncode(port)) + QLatin1Char('/');
    for (const QString& piece : pieces)
        text += QString::fromLatin1(PercentEncode(piece)) + QLatin1Char('/');
    return text;
}

} // namespace

int AddressNumber(const QString& piece)
{
    qsizetype i = 0;
    while (i < piece.size() && (piece[i] == QLatin1Char(' ') || piece[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == QLatin1Char('-') || piece[i] == QLatin1Char('+'))) {
        negative = piece[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < piece.size() && piece[i] >= QLatin1Char('0') && piece[i] <= QLatin1Char('9'); ++i) {
        // The clamp after each digit keeps the next multiplication within long long, however many
        // digits follow. It stops one above INT_MAX so that a minus sign can still reach INT_MIN:
        // "-99999999999" is held at 2147483648 and gives -2147483648, without the sign 2147483647.
        value = value * 10 + (piece[i].unicode() - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The order of the checks decides the status: "--help" is a single piece and gives TooFewPieces,
// not BadScheme, and a bad escape in a later piece is reported before a wrong scheme.
MeetingAddressStatus MeetingAddress::Parse(const QString& text)
{
    *this = MeetingAddress();
    const QString address = text.trimmed();
    if (address.isEmpty())
        return MeetingAddressStatus::Empty;
    if (address.size() > kMaxLength)
        return MeetingAddressStatus::TooLong;

    // Split first, then decode each piece: an escaped "/" stays in its piece.
    const QStringList raw = address.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Skipping empty parts drops the gap in "//", so the host is piece 1. From here on indexes 0
    // to 8 exist.
    if (raw.size() < kMinPieces)
        return MeetingAddressStatus::TooFewPieces;
    QStringList pieces;
    for (const QString& piece : raw) {
        QString decoded;
        if (!DecodePiece(piece, decoded))
            return MeetingAddressStatus::BadEscape;
        pieces.append(decoded);
    }
    if (pieces[0].compare(QLatin1String("ivra:"), Qt::CaseInsensitive) != 0)
        return MeetingAddressStatus::BadScheme;

    // The piece is already decoded, so "srv%3A80" splits like "srv:80". value() gives an empty
    // string for a part that is absent.
    const QStringList hostPort = pieces[1].split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString host = hostPort.value(0);
    const QString port = hostPort.value(1);
    if (!IsValidHost(host))
        return MeetingAddressStatus::BadHost;
    if (!IsValidPort(port))
        return MeetingAddressStatus::BadPort;

    MeetingAddress result;
    result.m_strWebHost = host;
    result.m_strWebPort = port;
    result.m_strMeetingID = pieces[2].toUtf8().toStdString();
    result.m_strNickName = pieces[3];
    result.m_nRole = AddressNumber(pieces[4]);
    result.m_bFromIM = pieces[5] == QLatin1String("1");
    result.m_nBuddyID = AddressNumber(pieces[6]);
    result.m_nNumber = AddressNumber(pieces[7]);
    result.m_strSerial = pieces[8].toUtf8().toStdString();
    // Only the tenth piece is optional, so index 9 needs its own size check.
    result.m_nServerIndex = pieces.size() > 9 ? AddressNumber(pieces[9]) : 0;
    *this = std::move(result);
    return MeetingAddressStatus::Ok;
}

QString MeetingAddress::WebBaseUrl() const
{
    if (m_strWebPort.isEmpty())
        return QStringLiteral("http://%1").arg(m_strWebHost);
    return QStringLiteral("http://%1:%2").arg(m_strWebHost, m_strWebPort);
}

QString MeetingAddress::Build(const QString& webHost, const QString& webPort, int meetingId,
                              const QString& displayName, const QString& accountId, int serverNumber)
{
    // After host and port the list fills pieces 2 to 9 in the order Parse reads them: the two
    // zeros are role and flag, "1" is m_nNumber and the last "0" is m_strSerial.
    return QStringLiteral("ivra://") +
           Pieces(webHost, webPort, {QString::number(meetingId), displayName,
                   QStringLiteral("0"), QStringLiteral("0"), accountId, QStringLiteral("1"), QStringLiteral("0"),
                   QString::number(serverNumber)});
}

QString MeetingAddress::BuildUpdaterCopy(const QString& webHost, const QString& webPort, int meetingId,
                                         const QString& displayName, const QString& accountId)
{
    return Pieces(webHost, webPort, {QString::number(meetingId), displayName,
                   QStringLiteral("0"), QStringLiteral("0"), accountId, QStringLiteral("1"), QStringLiteral("0"),
                   QStringLiteral("0")});
}
