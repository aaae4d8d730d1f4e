// The meeting clock as tables: the state from the server time in 64 bits and
// its ticks.

#include "MeetingClock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// timeBegin is now minus begin and timeEnd is end minus now, so a negative timeBegin means not yet
// started and a negative timeEnd means over. An end of 0 must become kNoEnd: the plain difference
// at 1500 would be -1500 and read as over.
TEST(MeetingClockTest, StateFromTheServerTimeIn64Bits)
{
    struct Case
    {
        const char* name;
        int64_t begin, end, now;
        MeetingClock::State state;
        bool over;
    };
    // Too large for a signed 32-bit integer, so a narrowing anywhere in the calculation would show
    // in the differences.
    const int64_t late = (int64_t{1} << 31) + 5;
    const Case cases[] = {
        {"running", 1000, 5000, 1500, {500, 3500, 1500}, false},
        {"before the start", 2000, 5000, 1500, {-500, 3500, 1500}, false},
        {"no end time", 1000, 0, 1500, {500, MeetingClock::kNoEnd, 1500}, false},
        {"over", 1000, 1400, 1500, {500, -100, 1500}, true},
        {"server time past 2^31", late - 10, late + 60, late, {10, 60, late}, false},
        {"end past 2038", 1765000000, 4102444800LL, 1765000100, {100, 4102444800LL - 1765000100, 1765000100}, false},
    };
    for (const Case& c : cases) {
        const MeetingClock::State s = MeetingClock::FromServerTime(c.begin, c.end, c.now);
        EXPECT_EQ(s.timeBegin, c.state.timeBegin) << c.name;
        EXPECT_EQ(s.timeEnd, c.state.timeEnd) << c.name;
        EXPECT_EQ(s.meetingClock, c.state.meetingClock) << c.name;
        EXPECT_EQ(MeetingClock::IsOver(s), c.over) << c.name;
    }
}

// The state starts with 100 seconds elapsed and 1 remaining. The clock goes from 200 to 202 in the
// two counting ticks and then stands still, because ticks that report the end no longer advance
// it.
TEST(MeetingClockTest, TicksCountThenEndOnlyAfterMinusOne)
{
    // One second left: the ticks show 0 then -1 remaining, the third ends.
    MeetingClock::State state = MeetingClock::FromServerTime(100, 201, 200);
    struct Row
    {
        bool ended;
        int64_t first, second;
    };
    const Row rows[] = {{false, 101, 0}, {false, 102, -1}, {true, 0, 0}, {true, 0, 0}};
    for (const Row& row : rows) {
        const MeetingClock::Tick tick = MeetingClock::Advance(state);
        EXPECT_EQ(tick.ended, row.ended);
        EXPECT_EQ(tick.first, row.first);
        EXPECT_EQ(tick.second, row.second);
    }
    EXPECT_EQ(state.meetingClock, 202);
}

// During the wait `first` is the seconds left until the start and `second` is 0. A timeBegin of -2
// therefore shows 1, then 0 at the start itself, then 1 second elapsed. The remaining time is
// lowered during the wait too, hence kNoEnd - 2 at the start.
TEST(MeetingClockTest, BeforeTheStartShowsTheWaitThenTheElapsedTime)
{
    const int64_t late = (int64_t{1} << 31) + 5;
    MeetingClock::State state = MeetingClock::FromServerTime(late + 2, 0, late);
    const MeetingClock::Tick first = MeetingClock::Advance(state);
    EXPECT_EQ(first.first, 1);
    EXPECT_EQ(first.second, 0);
    const MeetingClock::Tick atStart = MeetingClock::Advance(state);
    EXPECT_EQ(atStart.first, 0);
    EXPECT_EQ(atStart.second, MeetingClock::kNoEnd - 2);
    const MeetingClock::Tick running = MeetingClock::Advance(state);
    EXPECT_FALSE(running.ended);
    EXPECT_EQ(running.first, 1);
    EXPECT_EQ(running.second, MeetingClock::kNoEnd - 3);
    EXPECT_EQ(state.meetingClock, late + 3);
}

} // namespace
