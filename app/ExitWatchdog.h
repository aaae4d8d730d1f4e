#pragma once
// Once the meeting window has closed, the user has left: whatever still runs
// in the process (the media client's threads, the browser engine, a pending
// web request) may not keep it alive. Arm starts a clock; if the process has
// not ended when it runs out, it ends there with the code it was ending with.

#include <chrono>

namespace ExitWatchdog {

// How long the end of the program may take after the window closed.
constexpr std::chrono::milliseconds kLimit{5000};

// Starts the clock once; later calls change nothing. `code` is the exit code
// the process ends with should the clock run out.
void Arm(int code, std::chrono::milliseconds limit = kLimit);

} // namespace ExitWatchdog
