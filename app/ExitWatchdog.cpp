#include "ExitWatchdog.h"

#include <atomic>
#include <cstdio>
#include <thread>

#include <unistd.h>

void ExitWatchdog::Arm(int code, std::chrono::milliseconds limit)
{
    static std::atomic<bool> armed{false};
    if (armed.exchange(true))
        return;
    // Detached: the normal end of the process ends this thread with it, and it
    // touches nothing that the end of the process tears down.
    std::thread([code, limit] {
        std::this_thread::sleep_for(limit);
        static const char said[] = "tessaly: the program did not end in time after its window closed; ending it\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, said, sizeof said - 1);
        ::_exit(code);
    }).detach();
}
