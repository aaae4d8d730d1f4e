/*
 * Checks the queue of a running worker: posting order, stopping, refusal, and posts and joins from
 * several threads. Events set inside task bodies bring worker and test to a known point, and the
 * journal then shows which tasks ran, were abandoned or were freed.
 */
#include "CSyncEvent.h"
#include "CWorkerThread.h"
#include "TestTasks.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Events = std::vector<std::string>;

TEST(WorkerThread, TasksPostedWhileBusyRunInPostingOrder) {
    TaskJournal journal;
    // Declared outside the worker's scope, so they outlive the thread that uses them.
    CSyncEvent release(true), done(true);
    {
        PlainWorker worker;
        ASSERT_TRUE(worker.IsRunning());
        // Keeps the worker inside its first task, so the four posts that follow pile up in the
        // queue.
        EXPECT_EQ(worker.PostTask(Journal(journal, "busy", [&] { release.Wait(); })), S_OK);
        for (const char* name : {"1", "2", "3"}) EXPECT_EQ(worker.PostTask(Journal(journal, name)), S_OK);
        EXPECT_EQ(worker.PostTask(Journal(journal, "last", [&] { done.Set(); })), S_OK);
        release.Set();
        done.Wait();
    }
    EXPECT_EQ(journal.Events(), (Events{"run busy", "run 1", "run 2", "run 3", "run last"}));
    EXPECT_EQ(journal.destroyed, 5);
}

TEST(WorkerThread, StopDuringALongTaskFinishesItAndDropsTheRest) {
    TaskJournal journal;
    CSyncEvent started(true), release(true);
    PlainWorker worker;
    worker.PostTask(Journal(journal, "long", [&] {
        started.Set();
        release.Wait();
    }));
    // The long task is now in hand and off the queue; otherwise Stop could drop it with the
    // others.
    started.Wait();
    worker.PostTask(Journal(journal, "queued 1"));
    worker.PostTask(Journal(journal, "queued 2"));
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    // The queue held the only references, so ClearTasks freed both on this thread before Stop
    // returned; the long task is still alive.
    EXPECT_EQ(journal.destroyed, 2);  // dropped at once, quietly
    // Needed before Join, which waits for the long task.
    release.Set();
    worker.Join();
    EXPECT_EQ(worker.ExitCode(), CWorkerThread::kExitStopped);
    EXPECT_EQ(journal.Events(), (Events{"run long"}));
}

TEST(WorkerThread, PostAfterStopIsRefusedAndTheTaskToldAndFreedAtOnce) {
    TaskJournal journal;
    PlainWorker worker;
    worker.Shutdown();
    EXPECT_EQ(worker.PostTask(Journal(journal, "late")), E_FAIL);
    EXPECT_EQ(journal.destroyed, 1);
    EXPECT_EQ(journal.Events(), (Events{"abandoned late"}));
    // An empty reference is refused too, with no task to tell.
    EXPECT_EQ(worker.PostTask(CRefPtr<CWorkerTask>()), E_FAIL);
}

TEST(WorkerThread, PopTaskOnAnEmptyQueueReturnsEmptyAtOnce) {
    PlainWorker worker;
    EXPECT_FALSE(worker.PopTask());
}

TEST(WorkerThread, PostsFromManyThreadsEachRunOnce) {
    TaskJournal journal;
    std::atomic<int> runs{0};
    {
        PlainWorker worker;
        std::vector<std::thread> posters;
        for (int t = 0; t < 4; ++t)
            posters.emplace_back([&] {
                for (int i = 0; i < 250; ++i) worker.PostTask(Journal(journal, "t", [&] { ++runs; }));
            });
        for (auto& poster : posters) poster.join();
        CSyncEvent done(true);
        // Posted after the posters were joined, so it is last in the queue: once it runs, the 4 x
        // 250 = 1000 others have run.
        worker.PostTask(Journal(journal, "end", [&] { done.Set(); }));
        done.Wait();
    }
    EXPECT_EQ(runs, 1000);
    // The 1000 counted tasks and "end".
    EXPECT_EQ(journal.destroyed, 1001);
}

TEST(WorkerThread, JoinFromSeveralThreadsWaitsOnce) {
    PlainWorker worker;
    worker.Stop();
    std::thread a([&] { worker.Join(); });
    std::thread b([&] { worker.Join(); });
    a.join();
    b.join();
    // The thread object was already taken by an earlier Join, so this one returns at once.
    worker.Join();
    EXPECT_EQ(worker.ExitCode(), CWorkerThread::kExitStopped);
}

TEST(WorkerThread, StartTwiceGivesZero) {
    PlainWorker worker;
    // The state is no longer Idle, so the call changes nothing.
    EXPECT_EQ(worker.Start(), 0);
    EXPECT_TRUE(worker.IsRunning());
}

}  // namespace
