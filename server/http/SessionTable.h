#pragma once

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

// Web sessions: a random cookie token for each web client (a guest's names
// no account) and for each login, mapped to the account. Kept in memory; a
// restart of the server logs everybody out.
//
// Bounded: when the table is full, the guest session idle longest goes
// first; a logged-in session, or one a media connection is linked to, is
// never pushed out for a newcomer. A session idle for kIdleExpiry ends,
// unless a media connection is linked to it (a long meeting makes no web
// calls). When nothing can go, the newcomer gets no session.
class SessionTable {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr char kCookieName[] = "TESSALYSESSION";
    static constexpr int kMaxSessions = 10000;
    static constexpr std::chrono::hours kIdleExpiry{8};

    // Whether a media connection is linked to the token (a meeting in progress).
    using InUse = std::function<bool(const QByteArray& token)>;
    void SetInUse(InUse inUse) { m_inUse = std::move(inUse); }

    // A new token for the account (0 for a guest); empty when the table is
    // full of sessions that may not go.
    QByteArray Open(qint64 accountId, Clock::time_point now = Clock::now());
    // Whether the token names an open session (a guest's, account 0, too).
    // A session found expired is ended here.
    bool Has(const QByteArray& token, Clock::time_point now = Clock::now());
    // Account of a token, 0 when unknown.
    qint64 AccountOf(const QByteArray& token, Clock::time_point now = Clock::now());
    // The session was used now: its idle time starts again.
    void Touch(const QByteArray& token, Clock::time_point now = Clock::now());
    int Size() const { return int(m_sessions.size()); }
    // The token carried in a Cookie header, empty when none.
    static QByteArray TokenFromCookieHeader(const QByteArray& cookieHeader);

private:
    struct Session {
        qint64 account = 0;
        Clock::time_point lastUsed;
        uint64_t order = 0; // key in m_byIdle
    };
    bool Expired(const QByteArray& token, const Session& session, Clock::time_point now) const;
    bool IsInUse(const QByteArray& token) const { return m_inUse && m_inUse(token); }
    void Erase(const QByteArray& token);
    // Makes room for one; false when nothing may go.
    bool MakeRoom(Clock::time_point now);

    QHash<QByteArray, Session> m_sessions;
    // Every session by the order of its last use, oldest first.
    std::map<uint64_t, QByteArray> m_byIdle;
    uint64_t m_nextOrder = 1;
    InUse m_inUse;
};
