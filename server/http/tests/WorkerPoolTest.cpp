/*
 * Checks that a pool runs work off the starting thread, hands results back on it, refuses work
 * past its limit and waits for running work when destroyed. Results arrive through the event loop,
 * so App must have made the application object first and RunUntil spins the loop until they are
 * in. A semaphore holds the workers back so that the pool is known to be full while it is checked.
 */
#include "WorkerPool.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>

namespace {

// QCoreApplication refers to argc and argv for as long as it lives, so they are static. An
// instance made elsewhere is reused, as only one may exist.
QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "server_http_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return app;
}

// Runs the event loop until `done` holds (or a generous bound passes).
template <typename Predicate>
void RunUntil(Predicate done)
{
    // At most 2000 rounds of 5 ms, about ten seconds, so a lost result fails the test instead of
    // hanging it.
    for (int i = 0; i < 2000 && !done(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

TEST(WorkerPoolTest, WorkRunsOffTheStartingThreadAndItsResultComesBackOnIt)
{
    App();
    WorkerPool pool(2, 4);
    QThread* workedOn = nullptr;
    QThread* doneOn = nullptr;
    int result = 0;
    ASSERT_TRUE(pool.Start([&] { workedOn = QThread::currentThread(); return 42; },
        [&](int value) { doneOn = QThread::currentThread(); result = value; }));
    RunUntil([&] { return result != 0; });
    EXPECT_EQ(result, 42);
    EXPECT_NE(workedOn, QThread::currentThread());
    EXPECT_EQ(doneOn, QThread::currentThread());
    EXPECT_EQ(pool.Pending(), 0);
}

TEST(WorkerPoolTest, AFullPoolRefusesAndOneThreadKeepsTheOrder)
{
    App();
    std::counting_semaphore<16> gate(0);
    std::vector<int> order;
    {
        WorkerPool pool(1, 2);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(pool.Start([&gate, i] { gate.acquire(); return i; }, [&](int value) { order.push_back(value); })) << i;
        EXPECT_FALSE(pool.Start([] { return 9; }, [&](int value) { order.push_back(value); })) << "one running, two waiting";
        EXPECT_EQ(pool.Pending(), 3);
        gate.release(3);
        RunUntil([&] { return order.size() == 3; });
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
        EXPECT_TRUE(pool.Start([] { return 3; }, [&](int value) { order.push_back(value); })) << "room again";
        RunUntil([&] { return order.size() == 4; });
    }
    // Work still running when the pool goes is waited for, and its result dropped.
    std::atomic<bool> ran{false};
    bool delivered = false;
    {
        WorkerPool pool(1, 2);
        ASSERT_TRUE(pool.Start([&] { gate.acquire(); ran = true; return 0; }, [&](int) { delivered = true; }));
        ASSERT_TRUE(pool.Start([&] { return 0; }, [&](int) { delivered = true; }));
        // Must come before the pool goes out of scope: the pool waits for the first job, which
        // would otherwise block on the gate forever.
        gate.release();
    }
    RunUntil([] { return true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(delivered);
}

} // namespace
