/*
 * Checks which sessions give way in a full table and when an idle login ends. Times are handed to
 * Open, Touch, Has and AccountOf, so hours pass without sleeping. The callback given to SetInUse
 * tells the table which tokens hang on a meeting. Account 0 opens a guest, and AccountOf also
 * answers 0 for a login that has ended.
 */
#include "SessionTable.h"

#include <gtest/gtest.h>

#include <set>

// The session table's bounds: a flood of cookie-less calls pushes out only
// guests nobody's meeting hangs on, never a login or a session in a meeting.
namespace {

using Clock = SessionTable::Clock;

// The three sessions opened at the start are older than the whole flood, so age alone would push
// them all out; the two that stay do so for being a login or in a meeting.
TEST(SessionTableTest, AFloodOfGuestsPushesOutOnlyIdleGuests)
{
    SessionTable table;
    std::set<QByteArray> inMeeting;
    // Captures the set by reference, so a token inserted after its session was opened counts from
    // then on.
    table.SetInUse([&](const QByteArray& token) { return inMeeting.count(token) != 0; });
    const Clock::time_point start = Clock::now();
    const QByteArray login = table.Open(77, start);
    const QByteArray joinedGuest = table.Open(0, start);
    inMeeting.insert(joinedGuest);
    const QByteArray idleGuest = table.Open(0, start);
    // The attacker's cookie-less calls, each a new guest session, twice the table.
    for (int i = 0; i < 2 * SessionTable::kMaxSessions; ++i)
        ASSERT_FALSE(table.Open(0, start + std::chrono::seconds(1)).isEmpty());
    EXPECT_LE(table.Size(), SessionTable::kMaxSessions);
    EXPECT_EQ(table.AccountOf(login, start + std::chrono::seconds(2)), 77) << "a login is never pushed out";
    EXPECT_TRUE(table.Has(joinedGuest, start + std::chrono::seconds(2))) << "nor a session a meeting hangs on";
    EXPECT_FALSE(table.Has(idleGuest, start + std::chrono::seconds(2))) << "the oldest idle guest went first";
}

TEST(SessionTableTest, ARecentlyUsedGuestOutlivesOlderOnes)
{
    SessionTable table;
    const Clock::time_point start = Clock::now();
    const QByteArray first = table.Open(0, start);
    // Counts from 1 because the first guest is already in: the table ends up exactly full with
    // nobody pushed out yet.
    for (int i = 1; i < SessionTable::kMaxSessions; ++i)
        table.Open(0, start);
    // Without this the first guest would be as old as the others; with it the next Open has to
    // find another one to drop.
    table.Touch(first, start + std::chrono::seconds(5));
    table.Open(0, start + std::chrono::seconds(6));
    EXPECT_TRUE(table.Has(first, start + std::chrono::seconds(6))) << "used lately: not the oldest idle one";
}

TEST(SessionTableTest, ALoginEndsAfterItsIdleTimeUnlessAMeetingHangsOnIt)
{
    SessionTable table;
    std::set<QByteArray> inMeeting;
    table.SetInUse([&](const QByteArray& token) { return inMeeting.count(token) != 0; });
    const Clock::time_point start = Clock::now();
    const QByteArray idle = table.Open(77, start);
    const QByteArray meeting = table.Open(78, start);
    const QByteArray used = table.Open(79, start);
    inMeeting.insert(meeting);
    // A minute before the expiry and a minute after it: the login touched at the first has been
    // idle for only two minutes at the second.
    const Clock::time_point later = start + SessionTable::kIdleExpiry - std::chrono::minutes(1);
    table.Touch(used, later);
    const Clock::time_point past = start + SessionTable::kIdleExpiry + std::chrono::minutes(1);
    EXPECT_EQ(table.AccountOf(idle, past), 0) << "idle past its time";
    EXPECT_FALSE(table.Has(idle, past));
    EXPECT_EQ(table.AccountOf(meeting, past), 78) << "in a meeting, which makes no web calls";
    EXPECT_EQ(table.AccountOf(used, past), 79) << "used since";
}

TEST(SessionTableTest, ATableFullOfSessionsInUseOpensNoMore)
{
    SessionTable table;
    // With every session in use none may be dropped, so Open refuses with an empty token instead
    // of growing past the limit.
    table.SetInUse([](const QByteArray&) { return true; });
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < SessionTable::kMaxSessions; ++i)
        ASSERT_FALSE(table.Open(0, start).isEmpty());
    EXPECT_TRUE(table.Open(0, start).isEmpty());
}

} // namespace
