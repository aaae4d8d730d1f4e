/*
 * Checks the two reset modes of CSyncEvent and the re-entry and exclusion of CCritSection.
 */
#include "CSectionLock.h"
#include "CSyncEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(SyncEvent, AutomaticEventLetsOneWaitThroughPerSet) {
    CSyncEvent event(false);
    event.Set();
    event.Set();  // not counted: one pending set
    // A zero timeout only looks at the state: this wait uses up the pending set, so the next finds
    // none.
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_FALSE(event.Wait(0ms));
}

TEST(SyncEvent, ManualEventStaysSetUntilReset) {
    CSyncEvent event(true);
    EXPECT_FALSE(event.Wait(0ms));
    event.Set();
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_TRUE(event.Wait(0ms));
    event.Reset();
    EXPECT_FALSE(event.Wait(0ms));
}

TEST(SyncEvent, SetWakesAWaiterOnAnotherThread) {
    CSyncEvent event(false);
    std::thread waiter([&] { event.Wait(); });
    // Passes in either order: a Set that comes before the wait is kept for it.
    event.Set();
    waiter.join();
}

TEST(CritSection, TheOwnerMayEnterAgainAndOthersWait) {
    CCritSection section;
    int shared = 0;
    std::thread other;
    {
        CSectionLock outer(&section);
        CSectionLock inner(&section);
        // Started while the section is held twice, so it can write 2 only after both locks have
        // left.
        other = std::thread([&] {
            CSectionLock lock(&section);
            shared = 2;
        });
        shared = 1;
        for (int i = 0; i < 1000; ++i) std::this_thread::yield();
        EXPECT_EQ(shared, 1);  // the other thread is still held at the section
    }
    other.join();
    EXPECT_EQ(shared, 2);
}

}  // namespace
