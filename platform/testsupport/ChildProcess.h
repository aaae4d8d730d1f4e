#pragma once
// A program run as a child process for the length of a test.

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess(); // Stop()
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program (looked up in PATH) with the arguments; its stdout and
    // stderr go to logFile. False when it could not be started.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& logFile);
    // For servers: picks a free loopback port, starts the program with the
    // arguments made for that port and waits until it accepts connections.
    // Tries a few ports, in case another process took the first. Returns the
    // port, 0 on failure.
    uint16_t StartListening(const std::string& program,
                            const std::function<std::vector<std::string>(uint16_t port)>& arguments,
                            const std::string& logFile);
    // SIGTERM, then SIGKILL when it has not ended within a second; reaps it.
    void Stop();
    // True while the child has not ended (reaps it when it has).
    bool Running();
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};
