#pragma once

#include <string>
#include <sys/types.h>

// A private Xvfb for one test or benchmark: picks its own display number
// (-displayfd), so parallel tests never collide. Stopped with the object.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False when Xvfb could not start with that screen (depth 8 starts; the caller
    // checks what the capture makes of it).
    bool Start(int width, int height, int depth);
    void Stop();
    // ":N" for XOpenDisplay.
    const std::string& Name() const { return m_name; }
    // The server's process, for measuring its CPU.
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};
