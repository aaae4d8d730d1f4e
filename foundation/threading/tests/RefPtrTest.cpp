/*
 * Checks that CRefPtr counts its holders and frees the object once, when the last lets go.
 * JournalTask's destructor raises TaskJournal::destroyed, which the tests compare with the number
 * of objects made.
 */
#include "CRefPtr.h"
#include "TestTasks.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(RefPtr, CopiesReleasedOnManyThreadsDeleteOnce) {
    TaskJournal journal;
    for (int round = 0; round < 100; ++round) {
        CRefPtr<CWorkerTask> task = Journal(journal, "shared");
        std::vector<std::thread> holders;
        for (int t = 0; t < 4; ++t)
            holders.emplace_back([copy = task]() mutable {
                CRefPtr<CWorkerTask> more = copy;
                copy.Release();
            });
        // The test lets go while the threads may still hold theirs, so no fixed holder is the
        // last.
        task.Release();
        for (auto& holder : holders) holder.join();
    }
    EXPECT_EQ(journal.destroyed, 100);
}

TEST(RefPtr, AssigningTheSameObjectKeepsTheCount) {
    TaskJournal journal;
    CRefPtr<CWorkerTask> a = Journal(journal, "a");
    CRefPtr<CWorkerTask> b = a;
    EXPECT_EQ(a.UseCount(), 2);
    a = b;
    // Self-assignment must not drop the object.
    a = a;
    EXPECT_EQ(a.UseCount(), 2);
    b = CRefPtr<CWorkerTask>();
    EXPECT_EQ(a.UseCount(), 1);
    EXPECT_EQ(journal.destroyed, 0);
    a.Release();
    EXPECT_EQ(journal.destroyed, 1);
    EXPECT_EQ(a.UseCount(), 0);
    EXPECT_FALSE(a);
}

TEST(RefPtr, DerivedReferenceDeletesThroughItsOwnType) {
    TaskJournal journal;
    CRefPtr<JournalTask> derived(new JournalTask(journal, "d"));
    CRefPtr<CWorkerTask> base = derived;
    EXPECT_EQ(base.get(), derived.get());
    derived.Release();
    // The last holder is typed by the base, yet JournalTask's destructor still runs.
    base.Release();
    EXPECT_EQ(journal.destroyed, 1);
}

}  // namespace
