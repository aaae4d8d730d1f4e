// The per-thread hooks that workers with thread-bound state (a libcurl
// handle) rely on, and what happens to work when a thread cannot serve it.
#include "CWorkerThread.h"
#include "TestTasks.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Events = std::vector<std::string>;

class HookedWorker : public CWorkerThread {
public:
    HookedWorker(TaskJournal& journal, bool startSucceeds) : m_journal(journal), m_startSucceeds(startSucceeds) {
        // Last, since OnThreadStart runs on the new thread before Start returns and uses m_journal
        // and m_startSucceeds.
        m_started = Start();
    }
    ~HookedWorker() override { Shutdown(); }

    int m_started = -1;
    std::thread::id m_hookThread;
    std::thread::id m_taskThread;

protected:
    bool OnThreadStart() override {
        m_hookThread = std::this_thread::get_id();
        m_journal.Add("thread start");
        return m_startSucceeds;
    }
    void OnThreadEnd() override { m_journal.Add("thread end"); }

private:
    TaskJournal& m_journal;
    bool m_startSucceeds;
};

TEST(WorkerThreadStart, HooksRunOnTheWorkerThreadAroundTheTasks) {
    TaskJournal journal;
    std::thread::id taskThread;
    {
        HookedWorker worker(journal, true);
        EXPECT_EQ(worker.m_started, 1);
        CSyncEvent done(true);
        // The body hands its thread's id out before it sets done, so the test reads taskThread
        // only once it is written.
        worker.PostTask(Journal(journal, "task", [&] {
            taskThread = std::this_thread::get_id();
            done.Set();
        }));
        done.Wait();
        EXPECT_EQ(worker.m_hookThread, taskThread);
        EXPECT_NE(taskThread, std::this_thread::get_id());
    }
    // The worker's destructor has joined the thread, so "run task", logged after done was set, and
    // "thread end" are both in.
    EXPECT_EQ(journal.Events(), (Events{"thread start", "run task", "thread end"}));
}

TEST(WorkerThreadStart, FailedStartRefusesEveryPost) {
    TaskJournal journal;
    HookedWorker worker(journal, false);
    EXPECT_EQ(worker.m_started, 0);
    EXPECT_FALSE(worker.IsRunning());
    // Start returned after the state became Ended, so PostTask calls OnAbandoned on this thread
    // before it returns E_FAIL.
    EXPECT_EQ(worker.PostTask(Journal(journal, "request")), E_FAIL);
    worker.Join();
    EXPECT_EQ(worker.ExitCode(), CWorkerThread::kExitStartFailed);
    EXPECT_EQ(journal.Events(), (Events{"thread start", "abandoned request"}));
    EXPECT_EQ(journal.destroyed, 1);
}

// A body that gives up by itself (its connection broke, say) after one round.
class QuittingWorker : public CWorkerThread {
public:
    QuittingWorker() { Start(); }
    // m_quit must be set by now: Stop does not wake this body, and Join would wait for it.
    ~QuittingWorker() override { Shutdown(); }
    CSyncEvent m_quit{true};

protected:
    // Replaces the standard loop and takes nothing off the queue, so a posted task stays there
    // until the thread ends.
    int Run() override {
        m_quit.Wait();
        return 7;
    }
};

TEST(WorkerThreadStart, ThreadEndingByItselfAbandonsQueuedTasksAndRefusesNewOnes) {
    TaskJournal journal;
    QuittingWorker worker;
    EXPECT_EQ(worker.PostTask(Journal(journal, "queued")), S_OK);
    worker.m_quit.Set();
    // ThreadMain empties the queue through AbandonQueue before it ends, so after this "abandoned
    // queued" is in the journal, ahead of the later post.
    worker.Join();
    // No Stop was called: the 7 returned by Run becomes the exit code.
    EXPECT_EQ(worker.ExitCode(), 7);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.PostTask(Journal(journal, "after")), E_FAIL);
    EXPECT_EQ(journal.Events(), (Events{"abandoned queued", "abandoned after"}));
}

}  // namespace
