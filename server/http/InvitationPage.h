#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

class MeetingCatalog;
class QHttpServerRequest;
class QHttpServerResponse;

// The page an invitation link "http://host:port/<serial>" opens: the
// meeting's name and an "ivra://" address that joins it as a guest under the
// name the visitor types. A plain form and a link, no scripts; every text
// from the store or the visitor is escaped.
class InvitationPage {
public:
    static constexpr int kMaxSerialDigits = 18;
    static constexpr int kMaxNameLength = 64;

    explicit InvitationPage(MeetingCatalog& meetings) : m_meetings(meetings) {}

    // Where the page sends a visitor whose Host header cannot be used.
    void SetListenAddress(const QHostAddress& address, quint16 port);

    // A path that is only digits (leading zeros allowed): the page's route.
    static bool IsSerialPath(const QString& path);
    // The Host header when it is a host name or IPv4 address with an
    // optional port and nothing else; empty otherwise.
    static QString UsableHost(const QByteArray& hostHeader);
    // "ivra://host/meeting/name/0/0/0/1/serial/" with the name percent-encoded.
    static QString JoinAddress(const QString& host, qint64 meetingId, const QString& name, qint64 serial);
    // The visitor's name from the form: trimmed, bounded, "Guest" when empty.
    static QString VisitorName(const QString& typed);

    // 404 for a serial no meeting has.
    QHttpServerResponse Respond(const QString& serialPath, const QHttpServerRequest& request) const;

private:
    QString FallbackHost() const;

    MeetingCatalog& m_meetings;
    QHostAddress m_listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 m_listenPort = 0;
};
