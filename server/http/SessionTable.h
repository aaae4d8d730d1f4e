#pragma once

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

// Logged-in sessions: a random cookie token for each login, mapped to the
// account. Kept in memory; a restart of the server logs everybody out.
class SessionTable {
public:
    static constexpr char kCookieName[] = "TESSALYSESSION";
    static constexpr int kMaxSessions = 10000;

    // A new token for the account (0 for a guest).
    QByteArray Open(qint64 accountId);
    // Whether the token names an open session (a guest's, account 0, too).
    bool Has(const QByteArray& token) const { return !token.isEmpty() && m_sessions.contains(token); }
    // Account of a token, 0 when unknown.
    qint64 AccountOf(const QByteArray& token) const;
    // The token carried in a Cookie header, empty when none.
    static QByteArray TokenFromCookieHeader(const QByteArray& cookieHeader);

private:
    QHash<QByteArray, qint64> m_sessions;
};
