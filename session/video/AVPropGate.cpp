/*
 * Remembers when each participant was last asked; the first answer ends the question, even when it
 * comes too late.
 */
#include "AVPropGate.h"

void AVPropGate::NoteAsked(unsigned userId, Clock::time_point now)
{
    m_asked[userId] = now;
}

bool AVPropGate::AcceptAnswer(unsigned sender, Clock::time_point now)
{
    auto it = m_asked.find(sender);
    if (it == m_asked.end())
        return false;
    const bool inTime = now >= it->second && now - it->second <= kAnswerWindow;
    m_asked.erase(it);
    return inTime;
}
