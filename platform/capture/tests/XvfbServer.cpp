/*
 * Runs Xvfb as a child process and learns which display it chose. Start forks, reads the number
 * from a pipe and tries a connection before it returns true. Once the child exists, failures go
 * through Stop, which ends and reaps it and clears the pid and name. Start also calls Stop first,
 * so one object runs at most one server.
 */
#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

XvfbServer::~XvfbServer()
{
    Stop();
}

bool XvfbServer::Start(int width, int height, int depth)
{
    Stop();
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    const std::string fd = std::to_string(fds[1]);
    m_pid = fork();
    if (m_pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        // The pipe's write end stays open across exec, so its number is still valid in Xvfb.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the parent's exit handlers and buffers, which
        // the child has copies of.
        _exit(127);
    }
    // The parent must drop its copy of the write end, or read would not see the end of the pipe
    // when the child dies.
    close(fds[1]);
    if (m_pid < 0) {
        close(fds[0]);
        return false;
    }
    // Xvfb writes the display number once it listens; a loaded machine may take a while.
    std::string number;
    pollfd p { fds[0], POLLIN, 0 };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        // Waiting 200 ms at a time lets the loop check its deadline.
        if (poll(&p, 1, 200) <= 0)
            continue;
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        // End of pipe without a digit means the child ended early, and number stays empty.
        // Otherwise "12" and a newline give the name ":12".
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        Stop();
        return false;
    }
    m_name = ":" + number;
    // The socket is there; make sure a client gets through before handing it out.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Display* d = XOpenDisplay(m_name.c_str())) {
            XCloseDisplay(d);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop();
    return false;
}

void XvfbServer::Stop()
{
    if (m_pid > 0) {
        // The child gets about 2 seconds, 100 waits of 20 ms, to end by itself before it is
        // killed.
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // If the loop already reaped the child, this returns -1 and not 0, so no signal goes to a
        // pid that is no longer ours.
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
    }
    m_pid = -1;
    m_name.clear();
}
