/*
 * Two flags track the current roll call, and Take derives an answer's fate from them without
 * changing either.
 */
#include "RollCallAnswers.h"

int RollCallAnswers::ResultDelayMs(int seconds)
{
    // The upper bound keeps the sum below within int; 60 seconds give 63000.
    if (seconds <= 0 || seconds > kMaxSeconds)
        return 0;
    return seconds * 1000 + kAnswerGraceMs;
}

void RollCallAnswers::Start()
{
    m_bStarted = true;
    m_bResultShown = false;
}

void RollCallAnswers::ResultShown()
{
    m_bResultShown = m_bStarted;
}

RollCallAnswers::Fate RollCallAnswers::Take() const
{
    if (!m_bStarted)
        return Fate::NoRollCall;
    return m_bResultShown ? Fate::UpdatesResult : Fate::Counted;
}
