// The biased lock under signals and receivers: whoever holds it, and however
// the bias is taken away, only one thread is inside at a time.
#include "CRecursiveSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A plain counter (no atomics) that only the lock protects: lost updates
// show as a short total.
void CountUnderTheLock(CRecursiveSection& section, long& counter, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        section.lock();
        section.lock();  // recursion on whichever path the lock is
        ++counter;
        section.unlock();
        section.unlock();
    }
}

TEST(RecursiveSection, ThreadsTakingItOneAfterTheOtherAndTogetherLoseNoUpdate) {
    constexpr int kRounds = 20000;
    for (int trial = 0; trial < 20; ++trial) {
        CRecursiveSection section;
        long counter = 0;
        // The first thread is biased and busy when the others arrive.
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&] { CountUnderTheLock(section, counter, kRounds); });
        for (auto& thread : threads) thread.join();
        CountUnderTheLock(section, counter, kRounds);
        EXPECT_EQ(counter, 4L * kRounds);
    }
}

TEST(RecursiveSection, AnotherThreadWaitsWhileTheBiasedOwnerIsInside) {
    CRecursiveSection section;
    section.lock();  // biased to this thread
    section.lock();
    std::atomic<bool> inside {false};
    std::thread other([&] {
        section.lock();
        inside = true;
        section.unlock();
    });
    // Bounded: the other thread must still be outside after a while.
    for (int i = 0; i < 200; ++i) std::this_thread::yield();
    EXPECT_FALSE(inside);
    section.unlock();
    EXPECT_FALSE(inside);
    section.unlock();
    other.join();
    EXPECT_TRUE(inside);
    // The former owner now takes it through the mutex, and still recursively.
    section.lock();
    section.lock();
    section.unlock();
    section.unlock();
}

}  // namespace
