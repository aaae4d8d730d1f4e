/*
 * Turns the schedule into counters that Advance moves together by one per tick.
 */
#include "MeetingClock.h"

MeetingClock::State MeetingClock::FromServerTime(int64_t scheduleBegin, int64_t scheduleEnd, int64_t serverTime)
{
    State state;
    state.timeBegin = serverTime - scheduleBegin;
    state.timeEnd = scheduleEnd == 0 ? kNoEnd : scheduleEnd - serverTime;
    state.meetingClock = serverTime;
    return state;
}

MeetingClock::Tick MeetingClock::Advance(State& state)
{
    if (IsOver(state))
        return Tick{true, 0, 0};
    ++state.timeBegin;
    --state.timeEnd;
    ++state.meetingClock;
    // Ten seconds before the start, timeBegin goes from -10 to -9 and the bar gets 9 and 0.
    if (state.timeBegin < 0)
        return Tick{false, -state.timeBegin, 0};
    return Tick{false, state.timeBegin, state.timeEnd};
}
