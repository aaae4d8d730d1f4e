#pragma once
// One tick of the vote countdown (timer 4).

struct VoteCountdownTick
{
    bool stop = false;  // kill the timer
    bool show = false;  // the vote page shows `remaining` (or the end)
    int remaining = 0;
    bool ended = false;
};

class VoteCountdown
{
public:
    // Shows N, N-1, ... 1 and then the ended state; a vote no longer active
    // stops the timer without the ended state.
    static VoteCountdownTick Step(int voteActive, int& remaining);
};
