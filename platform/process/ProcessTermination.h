#pragma once
// Ending another process of this user by pid.

#include <string>

#include <sys/types.h>

enum class TerminateResult {
    Signalled,    // SIGTERM went to the process
    Refused,      // pid 1, this program, or not a pid at all
    Gone,         // no such process (any more)
    NotThisUser,  // the process belongs to another user
    OtherProgram, // the pid now runs another program
    Failed,       // the kernel refused the pidfd or the signal
};

class ProcessTermination
{
public:
    // Sends SIGTERM to pid when it still runs `program` (lower-cased base
    // name) for this user. The checks are made while a pidfd holds the
    // process, so a pid reused meanwhile never gets the signal.
    static TerminateResult Terminate(pid_t pid, const std::string& program);
};
