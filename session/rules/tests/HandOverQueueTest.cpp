// The window's hand-over of the media client's events: order, one wake-up per
// burst, nested runs, pauses for deferred work, and nothing after Close.

#include "HandOverQueue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(HandOverQueueTest, ABurstAsksOneWakeAndRunsInOrder)
{
    int wakes = 0;
    std::vector<int> ran;
    HandOverQueue queue([&] { ++wakes; });
    std::thread sender([&] {
        for (int i = 0; i < 100; ++i)
            queue.Push([&ran, i] { ran.push_back(i); });
    });
    sender.join();
    EXPECT_EQ(wakes, 1);
    EXPECT_FALSE(HandOverQueue::AllIdle());
    queue.Run();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    EXPECT_TRUE(HandOverQueue::AllIdle());
    // The next event after a run asks for a wake again.
    queue.Push([] {});
    EXPECT_EQ(wakes, 2);
    queue.Run();
}

TEST(HandOverQueueTest, ANestedRunLeavesTheOrderToTheOuterOne)
{
    std::vector<std::string> ran;
    HandOverQueue* self = nullptr;
    HandOverQueue queue([] {});
    self = &queue;
    queue.Push([&] {
        ran.push_back("first begins");
        // As a nested event loop would when the wake-up comes again.
        self->Run();
        ran.push_back("first ends");
    });
    queue.Push([&] { ran.push_back("second"); });
    queue.Run();
    EXPECT_EQ(ran, (std::vector<std::string>{"first begins", "first ends", "second"}));
}

TEST(HandOverQueueTest, APauseStopsTheRunAndAsksAnotherWake)
{
    int wakes = 0;
    std::vector<int> ran;
    HandOverQueue queue([&] { ++wakes; });
    for (int i = 0; i < 3; ++i)
        queue.Push([&ran, i] { ran.push_back(i); });
    ASSERT_EQ(wakes, 1);
    // The first event left work behind: the rest waits for the next wake-up.
    queue.Run([&] { return ran.size() == 1; });
    EXPECT_EQ(ran, std::vector<int>{0});
    EXPECT_EQ(wakes, 2);
    queue.Run([&] { return ran.size() == 1; });
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(wakes, 2) << "nothing left after the last event: no wake";
}

TEST(HandOverQueueTest, CloseDropsWhatWaitsAndRefusesMore)
{
    struct Case
    {
        const char* what;
        bool closeInsideAnEvent;
    };
    for (const Case c : {Case{"closed between runs", false}, Case{"closed by an event", true}}) {
        int ran = 0;
        HandOverQueue queue([] {});
        HandOverQueue* self = &queue;
        queue.Push([&] {
            ++ran;
            if (c.closeInsideAnEvent)
                self->Close();
        });
        queue.Push([&] { ++ran; });
        if (!c.closeInsideAnEvent)
            queue.Close();
        queue.Run();
        EXPECT_EQ(ran, c.closeInsideAnEvent ? 1 : 0) << c.what;
        EXPECT_FALSE(queue.Push([&] { ++ran; })) << c.what;
        queue.Run();
        EXPECT_EQ(ran, c.closeInsideAnEvent ? 1 : 0) << c.what;
        EXPECT_TRUE(HandOverQueue::AllIdle()) << c.what;
    }
}

// A sender and a receiver thread at full speed: every event arrives once, in order.
TEST(HandOverQueueTest, ReceiverThreadGetsEveryEventOnceInOrder)
{
    constexpr int kEvents = 20000;
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    HandOverQueue queue([&] {
        std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_one();
    });
    std::vector<int> ran;
    std::thread receiver([&] {
        int taken = 0;
        while (ran.size() < static_cast<size_t>(kEvents)) {
            std::unique_lock lock(mutex);
            if (!woken.wait_for(lock, std::chrono::seconds(30), [&] { return wakes > taken; }))
                return;
            taken = wakes;
            lock.unlock();
            queue.Run();
        }
    });
    for (int i = 0; i < kEvents; ++i)
        queue.Push([&ran, i] { ran.push_back(i); });
    receiver.join();
    ASSERT_EQ(ran.size(), static_cast<size_t>(kEvents));
    for (int i = 0; i < kEvents; ++i)
        ASSERT_EQ(ran[static_cast<size_t>(i)], i);
}

} // namespace
