/*
 * Steps through the candidates in a ring; the references it returns may dangle after another
 * AddCandidate.
 */
#include "PrizeCycle.h"

const PrizeCandidate& PrizeCycle::Next()
{
    // An empty list would divide by zero; with three candidates, position 2 goes to 0.
    if (!m_candidates.empty())
        m_position = (m_position + 1) % m_candidates.size();
    return Current();
}

const PrizeCandidate& PrizeCycle::Current() const
{
    static const PrizeCandidate blank;
    return m_candidates.empty() ? blank : m_candidates[m_position];
}
