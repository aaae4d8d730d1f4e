#pragma once
// The meeting clock: seconds since the meeting's start and until its end,
// counted once a second from the server's time. Kept in 64 bits, so the
// server time and the schedule may lie past 2038.

#include <cstdint>

class MeetingClock
{
public:
    // The remaining count of a meeting without an end time.
    static constexpr int64_t kNoEnd = 2147483647;

    struct State
    {
        int64_t timeBegin = 0;    // seconds since the start; negative before it
        int64_t timeEnd = 0;      // seconds until the end; kNoEnd without one
        int64_t meetingClock = 0; // the server time, advanced each tick
    };

    // What one tick does: end the meeting, or show two values on the bottom
    // bar (remaining 0 makes the bar show only the time until the start).
    struct Tick
    {
        bool ended = false;
        int64_t first = 0;
        int64_t second = 0;
    };

    // From the schedule (the properties' start and end, seconds; end 0: none)
    // and the server time.
    static State FromServerTime(int64_t scheduleBegin, int64_t scheduleEnd, int64_t serverTime);
    static bool IsOver(const State& state) { return state.timeEnd < 0; }
    // Tests before it counts: the tick that finds the meeting over ends it.
    static Tick Advance(State& state);
};
