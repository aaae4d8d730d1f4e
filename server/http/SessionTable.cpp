#include "SessionTable.h"

#include <QList>
#include <QRandomGenerator>

QByteArray SessionTable::Open(qint64 accountId)
{
    // Oldest-first eviction is not needed here; a full table is simply emptied
    // so that a flood of logins cannot grow it without bound.
    if (m_sessions.size() >= kMaxSessions)
        m_sessions.clear();
    QByteArray raw(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    const QByteArray token = raw.toHex();
    m_sessions.insert(token, accountId);
    return token;
}

qint64 SessionTable::AccountOf(const QByteArray& token) const
{
    return token.isEmpty() ? 0 : m_sessions.value(token, 0);
}

QByteArray SessionTable::TokenFromCookieHeader(const QByteArray& cookieHeader)
{
    const QList<QByteArray> cookies = cookieHeader.split(';');
    for (const QByteArray& cookie : cookies) {
        const QByteArray trimmed = cookie.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        if (equals > 0 && trimmed.left(equals) == kCookieName)
            return trimmed.mid(equals + 1);
    }
    return {};
}
