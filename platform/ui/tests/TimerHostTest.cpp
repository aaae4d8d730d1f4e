/*
 * Runs TimerHost on Qt's event loop and counts the firings of each id through the OnTimer
 * override. Waits for a count end as soon as it is reached, with 5000 ms as the limit for a slow
 * machine.
 */
#include "TimerHost.h"

#include "UiTestApplication.h"

#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

class CountingTimers : public TimerHost
{
public:
    std::map<int, int> fired;
    int killOwnAfter = 0; // timer 3 kills itself after this many firings

protected:
    void OnTimer(int id) override
    {
        ++fired[id];
        if (id == 3 && fired[id] >= killOwnAfter)
            KillTimer(3);
    }
};

class TimerHostTest : public ::testing::Test, public UiTestApplicationFirst
{
protected:
    CountingTimers timers;
};

TEST_F(TimerHostTest, TimersFireByIdUntilKilled)
{
    ASSERT_TRUE(timers.SetTimer(1, 5));
    ASSERT_TRUE(timers.SetTimer(2, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return timers.fired[1] >= 3 && timers.fired[2] >= 3; }, 5000));
    EXPECT_TRUE(timers.KillTimer(1));
    EXPECT_FALSE(timers.IsTimerRunning(1));
    EXPECT_TRUE(timers.IsTimerRunning(2));
    const int afterKill = timers.fired[1];
    const int secondBefore = timers.fired[2];
    // Timer 2 serves as the clock: three more firings at the same 5 ms interval give timer 1 the
    // chance to show that it still runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return timers.fired[2] >= secondBefore + 3; }, 5000));
    EXPECT_EQ(timers.fired[1], afterKill);
}

TEST_F(TimerHostTest, AHandlerMayKillItsOwnTimer)
{
    timers.killOwnAfter = 2;
    ASSERT_TRUE(timers.SetTimer(3, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !timers.IsTimerRunning(3); }, 5000));
    // Twenty times the 1 ms interval, enough for a timer that had not stopped to raise the count.
    QTest::qWait(20);
    EXPECT_EQ(timers.fired[3], 2);
    // And start it again later.
    timers.killOwnAfter = 3;
    // The count still stands at 2 here, so a single new firing makes it 3 and stops the timer
    // again.
    ASSERT_TRUE(timers.SetTimer(3, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return timers.fired[3] >= 3; }, 5000));
}

TEST_F(TimerHostTest, BadCallsAreRefused)
{
    EXPECT_FALSE(timers.SetTimer(1, -1));
    EXPECT_FALSE(timers.KillTimer(42));
    EXPECT_FALSE(timers.IsTimerRunning(42));
}

TEST_F(TimerHostTest, DestroyingTheHostStopsItsTimers)
{
    auto host = std::make_unique<CountingTimers>();
    host->SetTimer(1, 1);
    host.reset();
    QTest::qWait(10); // a stray firing here would touch the destroyed host
    SUCCEED();
}

} // namespace
