/*
 * Checks how PostMessage and SendMessage carry a message to a CMessageWindow, whose callback
 * records what arrives. A send returns the callback's result, after waiting for the window's
 * thread if that is another one; a post only queues the message, so its tests must let events run
 * before they look. SpinUntil does that on the test's own thread, while WorkerThreadReceiver gives
 * the window a second thread with its own loop. Other tests cover who frees a heap object sent
 * along and a post made from a loaded library.
 */
#include "UiTestApplication.h"
#include "WindowMessage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_TEST = WM_USER + 42;

struct Received
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    QThread* thread;
};

class WindowMessageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureUiTestApplication(); }

    // Runs the current thread's event loop until the condition holds (bounded).
    template <typename Condition>
    static bool SpinUntil(Condition condition)
    {
        // Each round sleeps 1 ms, so a condition that stays false is given up after at least 2
        // seconds. The sleep also leaves other threads time to reach the state waited for.
        for (int i = 0; i < 2000 && !condition(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return condition();
    }
};

TEST_F(WindowMessageTest, NullTargetIsRefused)
{
    EXPECT_FALSE(PostMessage(nullptr, WM_TEST, 1, 2));
    EXPECT_EQ(SendMessage(nullptr, WM_TEST, 1, 2), 0);
}

TEST_F(WindowMessageTest, SendOnSameThreadCallsHandlerDirectly)
{
    std::vector<Received> seen;
    CMessageWindow window([&](UINT message, WPARAM w, LPARAM l) -> LRESULT {
        seen.push_back({message, w, l, QThread::currentThread()});
        return static_cast<LRESULT>(w) + l;
    });

    // 40 + -2 = 38: the sum shows that both parameters arrive, the sign of lParam included, and
    // that the handler's result comes back.
    EXPECT_EQ(SendMessage(&window, WM_TEST, 40, -2), 38);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_TEST);
    EXPECT_EQ(seen[0].wParam, 40u);
    EXPECT_EQ(seen[0].lParam, -2);
    EXPECT_EQ(seen[0].thread, QThread::currentThread());
}

TEST_F(WindowMessageTest, PostIsQueuedAndDeliveredInOrder)
{
    std::vector<UINT> seen;
    CMessageWindow window([&](UINT message, WPARAM, LPARAM) -> LRESULT {
        seen.push_back(message);
        return 0;
    });

    EXPECT_TRUE(PostMessage(&window, WM_USER + 1, 0, 0));
    EXPECT_TRUE(PostMessage(&window, WM_USER + 2, 0, 0));
    EXPECT_TRUE(PostMessage(&window, WM_USER + 3, 0, 0));
    EXPECT_TRUE(seen.empty()) << "a posted message must wait for the event loop";

    ASSERT_TRUE(SpinUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
}

TEST_F(WindowMessageTest, HeapObjectPassedWithPostBelongsToReceiver)
{
    std::unique_ptr<std::string> adopted;
    CMessageWindow window([&](UINT, WPARAM, LPARAM l) -> LRESULT {
        adopted.reset(reinterpret_cast<std::string*>(l));
        return 0;
    });
    PostMessage(&window, WM_TEST, 0, reinterpret_cast<LPARAM>(new std::string("payload")));
    ASSERT_TRUE(SpinUntil([&] { return adopted != nullptr; }));
    EXPECT_EQ(*adopted, "payload");
}

// What a poster hands with a message is freed exactly once: by the receiver
// that takes it, or with the message when the receiver is gone first.
TEST_F(WindowMessageTest, HeapObjectsOfADroppedMessageAreReleasedOnce)
{
    static int released;
    // The static keeps its value when the test is repeated in one process, so each run starts from
    // zero.
    released = 0;
    const MessageRelease release = [](WPARAM, LPARAM l) {
        delete reinterpret_cast<std::string*>(l);
        ++released;
    };
    std::unique_ptr<std::string> adopted;
    CMessageWindow taker([&](UINT, WPARAM, LPARAM l) -> LRESULT {
        adopted.reset(reinterpret_cast<std::string*>(l));
        return 0;
    });
    PostMessage(&taker, WM_TEST, 0, reinterpret_cast<LPARAM>(new std::string("taken")), release);
    ASSERT_TRUE(SpinUntil([&] { return adopted != nullptr; }));
    // The receiver took this string, so a release call as well would delete it twice.
    EXPECT_EQ(released, 0);

    auto* gone = new CMessageWindow([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    PostMessage(gone, WM_TEST, 0, reinterpret_cast<LPARAM>(new std::string("dropped")), release);
    // The loop has not run since the post, so the message is still queued; deleting a QObject
    // discards its queued events, and the release function must run with it.
    delete gone;
    EXPECT_EQ(released, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(released, 1);
}

// A receiver living on a worker thread with its own event loop.
class WorkerThreadReceiver : public WindowMessageTest
{
protected:
    void SetUp() override
    {
        // No parent is given, as moveToThread refuses an object that has one. The handler will run
        // on the worker thread, hence the lock around seen.
        window = new CMessageWindow([this](UINT message, WPARAM w, LPARAM l) -> LRESULT {
            std::lock_guard lock(mutex);
            seen.push_back({message, w, l, QThread::currentThread()});
            return static_cast<LRESULT>(w) * 2;
        });
        window->moveToThread(&thread);
        thread.start();
    }
    void TearDown() override
    {
        // The window is deleted on the thread it lives on, and the blocking call holds quit() back
        // until that is done; after quit() no loop would run the deletion. The wait() then ends
        // the thread before the QThread member is destroyed.
        QMetaObject::invokeMethod(window, [w = window] { delete w; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    QThread thread;
    CMessageWindow* window = nullptr;
    std::mutex mutex;
    std::vector<Received> seen;
};

TEST_F(WorkerThreadReceiver, SendBlocksUntilHandledOnTargetThread)
{
    EXPECT_EQ(SendMessage(window, WM_TEST, 21, 7), 42);
    // The handler has already run when SendMessage returns.
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].thread, &thread);
    EXPECT_EQ(seen[0].lParam, 7);
}

TEST_F(WorkerThreadReceiver, PostRunsOnTargetThread)
{
    EXPECT_TRUE(PostMessage(window, WM_TEST, 5, 6));
    // The lock is taken anew for each check and dropped in between, so the worker can get in to
    // record the message.
    ASSERT_TRUE(SpinUntil([&] {
        std::lock_guard lock(mutex);
        return !seen.empty();
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen[0].thread, &thread);
    EXPECT_EQ(seen[0].wParam, 5u);
}

TEST_F(WindowMessageTest, SendFromWorkerThreadWaitsForUiThread)
{
    QThread* uiThread = QThread::currentThread();
    std::atomic<QThread*> handledOn{nullptr};
    CMessageWindow window([&](UINT, WPARAM w, LPARAM) -> LRESULT {
        handledOn = QThread::currentThread();
        return static_cast<LRESULT>(w) + 1;
    });

    std::atomic<LRESULT> result{-1};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        result = SendMessage(&window, WM_TEST, 99, 0);
        done = true;
    });
    // Joining first would deadlock: the sender waits in SendMessage for this thread to run the
    // handler, which happens only while events are processed here.
    ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
    sender.join();
    EXPECT_EQ(result.load(), 100);
    EXPECT_EQ(handledOn.load(), uiThread);
}

TEST_F(WindowMessageTest, SendToReceiverOfEndedThreadReturnsZero)
{
    QThread thread;
    auto* window = new CMessageWindow([](UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
    window->moveToThread(&thread);
    thread.start();
    thread.quit();
    thread.wait();

    // The window still belongs to a thread whose loop will not run again, so waiting would never
    // end; 0 instead of the handler's 5 shows that it was not called.
    EXPECT_EQ(SendMessage(window, WM_TEST, 0, 0), 0);
    delete window;
}

TEST_F(WindowMessageTest, OtherEventsReachQObject)
{
    bool called = false;
    CMessageWindow window([&](UINT, WPARAM, LPARAM) -> LRESULT {
        called = true;
        return 0;
    });
    bool fired = false;
    QTimer::singleShot(0, &window, [&] { fired = true; });
    ASSERT_TRUE(SpinUntil([&] { return fired; }));
    EXPECT_FALSE(called);
}

} // namespace

// A library that links its own hidden copy of this code (as libProxy.so and
// the messenger plug-in do) posts a message the program's window takes.
TEST_F(WindowMessageTest, AMessagePostedFromALoadedLibraryReachesTheWindow)
{
    void* library = dlopen(PLATFORM_UI_TEST_POSTER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using PostFn = bool (*)(QObject*, unsigned);
    // The cast is unchecked, so PostFn must match the library's function; extern "C" there keeps
    // the name findable.
    auto post = reinterpret_cast<PostFn>(dlsym(library, "PostFromLibrary"));
    ASSERT_NE(post, nullptr);

    std::vector<std::pair<WPARAM, LPARAM>> seen;
    CMessageWindow window([&](UINT message, WPARAM w, LPARAM l) -> LRESULT {
        if (message == WM_TEST)
            seen.emplace_back(w, l);
        return 0;
    });
    ASSERT_TRUE(post(&window, WM_TEST));
    QCoreApplication::sendPostedEvents(&window);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::pair<WPARAM, LPARAM>{7, 9}));
    // Unloaded only after delivery, so no message made by the library's code is still queued.
    dlclose(library);
}
