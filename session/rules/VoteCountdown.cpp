/*
 * Decides one tick from the caller's count, which is copied into the tick before it is lowered.
 */
#include "VoteCountdown.h"

VoteCountdownTick VoteCountdown::Step(int voteActive, int& remaining)
{
    if (voteActive == 0)
        return VoteCountdownTick{true, false, 0, false};
    if (remaining == 0)
        return VoteCountdownTick{true, true, 0, true};
    VoteCountdownTick tick{false, true, remaining, false};
    --remaining;
    return tick;
}
