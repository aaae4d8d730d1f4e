/*
 * Lower-cases the nickname on each call; the constructor already lower-cased the search text.
 */
#include "UserSearch.h"

bool UserSearch::Matches(const QString& nickname) const
{
    if (m_text.isEmpty())
        return true;
    const QString name = nickname.toLower();
    return name.size() >= m_text.size() && name.contains(m_text);
}
