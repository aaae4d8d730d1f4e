/*
 * Keeps a size-capped map from file id to the session that stored it, which later calls ask
 * whether a given session matches.
 */
#include "UploaderLedger.h"

void UploaderLedger::Remember(qint64 fileId, const QByteArray& session)
{
    if (fileId <= 0 || session.isEmpty())
        return;
    m_sessions[fileId] = session;
    while (m_sessions.size() > kMaxFiles)
        m_sessions.erase(m_sessions.begin());
}

bool UploaderLedger::StoredBy(qint64 fileId, const QByteArray& session) const
{
    const auto found = m_sessions.find(fileId);
    return found != m_sessions.end() && !session.isEmpty() && found->second == session;
}
