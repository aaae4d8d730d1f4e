/*
 * Exercises the thread message functions through real threads: order of delivery, failed posts,
 * peeking, waiting, timers, registered names and the tick source. Cases that need a queue make it
 * in a fresh thread, so none inherits messages or timers from another. Receiver collects on its
 * own thread and its list is read after a join; CountTimer reports through globals, as a timer
 * procedure is handed no pointer to test state.
 */
#include "ThreadMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

// A thread that makes its queue, reports its id and collects messages until WM_QUIT.
struct Receiver {
    std::promise<DWORD> idPromise;
    std::vector<MSG> received;
    std::thread thread;

    Receiver()
    {
        // The future is taken before the thread starts and waited on afterwards, so id is set only
        // once the queue exists and a post can reach it.
        auto ready = idPromise.get_future();
        thread = std::thread([this] {
            EnsureThreadQueue();
            idPromise.set_value(GetCurrentThreadId());
            MSG msg;
            while (GetMessage(&msg) > 0)
                received.push_back(msg);
            // GetMessage returned 0 but still filled msg, so the WM_QUIT is kept as the last
            // entry.
            received.push_back(msg);
        });
        id = ready.get();
    }
    ~Receiver()
    {
        if (thread.joinable())
            thread.join();
    }
    DWORD id = 0;
};

} // namespace

TEST(ThreadMessage, PostedMessagesArriveInOrderThenQuit)
{
    Receiver receiver;
    EXPECT_TRUE(PostThreadMessage(receiver.id, 1224, 200, 101));
    EXPECT_TRUE(PostThreadMessage(receiver.id, 1227, 7, -5));
    // Quit is posted as an ordinary message here, so it keeps its place in the queue and its
    // wParam; PostQuitMessage would set the quit flag instead.
    EXPECT_TRUE(PostThreadMessage(receiver.id, WM_QUIT, 3, 0));
    receiver.thread.join();
    ASSERT_EQ(receiver.received.size(), 3u);
    EXPECT_EQ(receiver.received[0].message, 1224u);
    EXPECT_EQ(receiver.received[0].wParam, 200u);
    EXPECT_EQ(receiver.received[0].lParam, 101);
    EXPECT_EQ(receiver.received[1].lParam, -5);
    EXPECT_EQ(receiver.received[2].message, WM_QUIT);
    EXPECT_EQ(receiver.received[2].wParam, 3u);
}

TEST(ThreadMessage, PostFailsWithoutQueueAndAfterThreadEnds)
{
    DWORD noQueue = 0;
    DWORD ended = 0;
    // Asking for an id makes no queue, so this thread has an id that cannot be posted to.
    std::thread([&] { noQueue = GetCurrentThreadId(); }).join();
    std::thread([&] {
        EnsureThreadQueue();
        ended = GetCurrentThreadId();
    }).join();
    EXPECT_NE(noQueue, ended);
    EXPECT_FALSE(PostThreadMessage(noQueue, 1, 0, 0));
    EXPECT_FALSE(PostThreadMessage(ended, 1, 0, 0));
    EXPECT_FALSE(PostThreadMessage(0, 1, 0, 0));
}

TEST(ThreadMessage, PeekWithoutRemoveKeepsTheMessageAndQuitComesAfterPosted)
{
    std::thread([] {
        MSG msg;
        EXPECT_FALSE(PeekMessage(&msg, true));
        // Quit is asked for first yet must come last, because Peek looks at the posted messages
        // before the quit flag.
        PostQuitMessage(9);
        EXPECT_TRUE(PostThreadMessage(GetCurrentThreadId(), 1300, 1, 2));
        ASSERT_TRUE(PeekMessage(&msg, false));
        EXPECT_EQ(msg.message, 1300u);
        ASSERT_TRUE(PeekMessage(&msg, true));
        EXPECT_EQ(msg.message, 1300u);
        ASSERT_TRUE(PeekMessage(&msg, true));
        EXPECT_EQ(msg.message, WM_QUIT);
        EXPECT_EQ(msg.wParam, 9u);
        EXPECT_FALSE(PeekMessage(&msg, true));
    }).join();
}

TEST(ThreadMessage, WaitMessageTimesOutAndWakesOnPost)
{
    std::thread([] {
        EXPECT_FALSE(WaitMessage(20));
        const DWORD self = GetCurrentThreadId();
        std::thread poster([self] { PostThreadMessage(self, 1400, 0, 0); });
        // The post may come before the wait or during it; work is checked for before sleeping, so
        // either way this returns true.
        EXPECT_TRUE(WaitMessage(10000));
        poster.join();
    }).join();
}

namespace {
std::atomic<int> g_timerCalls {0};
std::atomic<uintptr_t> g_timerId {0};
void CountTimer(void* window, UINT message, uintptr_t id, DWORD)
{
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    g_timerId = id;
    ++g_timerCalls;
}
} // namespace

TEST(ThreadMessage, WindowlessTimerDispatchesToItsProcedureUntilKilled)
{
    std::thread([] {
        EXPECT_EQ(SetTimer(10, nullptr), 0u);
        const uintptr_t id = SetTimer(10, CountTimer);
        ASSERT_NE(id, 0u);
        MSG msg;
        while (g_timerCalls < 3) {
            ASSERT_EQ(GetMessage(&msg), 1);
            EXPECT_EQ(msg.message, WM_TIMER);
            DispatchMessage(&msg);
        }
        EXPECT_EQ(g_timerId, id);
        EXPECT_TRUE(KillTimer(id));
        EXPECT_FALSE(KillTimer(id));
        EXPECT_FALSE(WaitMessage(50));
    }).join();
}

TEST(ThreadMessage, RegisteredNamesKeepTheirIds)
{
    const UINT change = RegisterWindowMessage("datacapture.changerect.update");
    const UINT mouse = RegisterWindowMessage("datacapture.mouse.update");
    EXPECT_GE(change, kFirstRegisteredMessage);
    EXPECT_NE(change, mouse);
    EXPECT_EQ(RegisterWindowMessage("datacapture.changerect.update"), change);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

namespace {
DWORD FixedTick() { return 123456; }
} // namespace

TEST(ThreadMessage, TickSourceCanBeReplaced)
{
    SetTickCountSource(FixedTick);
    EXPECT_EQ(GetTickCount(), 123456u);
    // Null puts the clock back, so the fixed source does not reach later cases.
    SetTickCountSource(nullptr);
    EXPECT_NE(GetTickCount(), 123456u);
}
