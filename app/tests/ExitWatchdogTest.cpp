// The end of the program after its window closed is bounded: a process still
// held by something (a thread joined at exit, a loop nobody ends) ends
// anyway, with the code it was ending with.

#include "ExitWatchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Waits up to limit for the child; its exit code, -1 when it did not end
// normally, -2 when it was still running (and is killed).
int EndOf(pid_t child, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -2;
}

TEST(ExitWatchdogTest, AProcessHeldAfterItsWindowClosedEndsWithItsCodeOnceTheTimeIsUp)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ExitWatchdog::Arm(7, std::chrono::milliseconds(200));
        // A second arming changes neither the time nor the code.
        ExitWatchdog::Arm(9, std::chrono::milliseconds(0));
        for (;;)
            pause(); // held, as by a thread that never ends
    }
    EXPECT_EQ(EndOf(child, std::chrono::seconds(10)), 7);
}

} // namespace
