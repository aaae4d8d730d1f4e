#pragma once
// The running draw's names: the host's window shows the next candidate every
// 50 ms, from the last back to the first, and stops on the one shown.

#include "PrizeCandidate.h"

#include <vector>

class PrizeCycle
{
public:
    void AddCandidate(const PrizeCandidate& candidate) { m_candidates.push_back(candidate); }
    // Back to the first candidate (the draw starts there).
    void Restart() { m_position = 0; }
    // Moves on by one, wrapping; the candidate now shown. Empty: a blank one.
    const PrizeCandidate& Next();
    // The candidate shown now: the winner when the host stops.
    const PrizeCandidate& Current() const;
    size_t Position() const { return m_position; }

private:
    std::vector<PrizeCandidate> m_candidates;
    size_t m_position = 0;
};
