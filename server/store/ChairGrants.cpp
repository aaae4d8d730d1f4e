/*
 * Keeps one-time chair grants in memory, keyed by meeting and session, and remembers per meeting
 * whether a chair password is set. Grant adds a pair, Has looks without using it, Take removes it.
 * One mutex guards both containers.
 */
#include "ChairGrants.h"

#include "MD5.h"
#include "PasswordHash.h"
#include "ServerDatabase.h"

#include <QString>

void ChairGrants::Grant(const std::string& meetingId, const std::string& session)
{
    if (session.empty())
        return;
    std::lock_guard lock(m_mutex);
    // At the limit all older grants are dropped, and the new one still goes in.
    if (m_grants.size() >= kMaxGrants)
        m_grants.clear();
    // The set holds a pair once: two Grants before a Take allow one Take.
    m_grants.emplace(meetingId, session);
}

bool ChairGrants::Has(const std::string& meetingId, const std::string& session) const
{
    std::lock_guard lock(m_mutex);
    return !session.empty() && m_grants.count({meetingId, session}) != 0;
}

bool ChairGrants::Take(const std::string& meetingId, const std::string& session)
{
    std::lock_guard lock(m_mutex);
    return !session.empty() && m_grants.erase({meetingId, session}) != 0;
}

bool ChairGrants::HasChairPassword(const std::string& meetingId)
{
    if (!m_database)
        return false;
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_hasPassword.find(meetingId); it != m_hasPassword.end())
            return it->second;
    }
    // Looked up without the lock, so the slow hash check does not hold up Grant, Has or Take; two
    // threads may both do it for one meeting.
    const bool has = LookUpChairPassword(meetingId);
    std::lock_guard lock(m_mutex);
    if (m_hasPassword.size() >= kMaxGrants)
        m_hasPassword.clear();
    m_hasPassword[meetingId] = has;
    return has;
}

bool ChairGrants::LookUpChairPassword(const std::string& meetingId) const
{
    bool numeric = false;
    const qint64 id = QString::fromStdString(meetingId).toLongLong(&numeric);
    if (!numeric)
        return false;
    const QString stored =
        m_database->Scalar(QStringLiteral("SELECT chair_hash FROM meetings WHERE id = ?"), {id}).toString();
    if (stored.isEmpty())
        return false;
    // The hash is of the digest the client sends; an empty password's digest opens the chair.
    return !PasswordHash::Verify(QByteArray::fromStdString(MD5HexDigest("")), stored);
}
