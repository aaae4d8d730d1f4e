/*
 * Opens, finds, renews and ends web sessions, held in two maps that have to change together: the
 * hash finds a session by its token, the ordered map walks them from the longest idle. Asking
 * about a session with Has or AccountOf doesn't renew it; Touch does. No timer sweeps the table,
 * so an expired session stays until it is asked for or its place is needed.
 */
#include "SessionTable.h"

#include <QList>
#include <QRandomGenerator>

QByteArray SessionTable::Open(qint64 accountId, Clock::time_point now)
{
    if (m_sessions.size() >= kMaxSessions && !MakeRoom(now))
        return {};
    QByteArray raw(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    const QByteArray token = raw.toHex();
    const uint64_t order = m_nextOrder++;
    m_sessions.insert(token, Session{accountId, now, order});
    m_byIdle.emplace(order, token);
    return token;
}

bool SessionTable::MakeRoom(Clock::time_point now)
{
    // Oldest first: an expired session of any kind, else a guest's nobody's
    // meeting hangs on. Sessions in use are few (one per media connection),
    // so the walk passes few before it finds one.
    for (const auto& [order, token] : m_byIdle) {
        const Session& session = m_sessions[token];
        if (Expired(token, session, now) || (session.account == 0 && !IsInUse(token))) {
            // A copy, since token refers into the m_byIdle entry that Erase removes; the walk has
            // to end here for the same reason.
            Erase(QByteArray(token));
            return true;
        }
    }
    return false;
}

bool SessionTable::Expired(const QByteArray& token, const Session& session, Clock::time_point now) const
{
    return now - session.lastUsed > kIdleExpiry && !IsInUse(token);
}

void SessionTable::Erase(const QByteArray& token)
{
    auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return;
    m_byIdle.erase(it->order);
    m_sessions.erase(it);
}

bool SessionTable::Has(const QByteArray& token, Clock::time_point now)
{
    if (token.isEmpty())
        return false;
    auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return false;
    if (Expired(token, *it, now)) {
        Erase(token);
        return false;
    }
    return true;
}

qint64 SessionTable::AccountOf(const QByteArray& token, Clock::time_point now)
{
    return Has(token, now) ? m_sessions.value(token).account : 0;
}

void SessionTable::Touch(const QByteArray& token, Clock::time_point now)
{
    auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return;
    // A map's key can't change in place, so the entry goes out under its old order and comes back
    // under the highest one yet.
    m_byIdle.erase(it->order);
    it->order = m_nextOrder++;
    it->lastUsed = now;
    m_byIdle.emplace(it->order, token);
}

QByteArray SessionTable::TokenFromCookieHeader(const QByteArray& cookieHeader)
{
    const QList<QByteArray> cookies = cookieHeader.split(';');
    for (const QByteArray& cookie : cookies) {
        const QByteArray trimmed = cookie.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        // For "a=1; TESSALYSESSION=f00d" the second piece, trimmed, gives "f00d"; the first match
        // wins.
        if (equals > 0 && trimmed.left(equals) == kCookieName)
            return trimmed.mid(equals + 1);
    }
    return {};
}
