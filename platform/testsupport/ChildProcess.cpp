/*
 * Runs one child process at a time and tracks it through m_pid, where a value of 0 or less means
 * there is no child to signal or reap. Start() ends an earlier child before spawning the next, and
 * StartListening() repeats Start() with new ports until one answers. Running() and Stop() both
 * reap the child and then reset m_pid, so a process id the system may reuse is not signalled
 * later.
 */
#include "ChildProcess.h"

#include "LoopbackPort.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& logFile)
{
    Stop();
    // argv points into these strings, so the vector must be complete before the pointers are taken
    // and must outlive the spawn call.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // File actions run in the order they were added, so stderr is copied from a stdout that
    // already points to the log.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int status = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0)
        return false;
    m_pid = pid;
    return true;
}

uint16_t ChildProcess::StartListening(const std::string& program,
                                      const std::function<std::vector<std::string>(uint16_t port)>& arguments,
                                      const std::string& logFile)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint16_t port = FreeLoopbackPort();
        if (port == 0 || !Start(program, arguments(port), logFile))
            continue;
        // Up to 5 s for the program to listen; a child that ended (port taken,
        // bad configuration) is not waited for.
        for (int wait = 0; wait < 50; ++wait) {
            if (WaitForLoopbackListener(port, 100))
                return port;
            if (!Running())
                break;
        }
        Stop();
    }
    return 0;
}

bool ChildProcess::Running()
{
    // The guard also keeps waitpid() from being called with -1, which would reap any child of the
    // test process.
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

void ChildProcess::Stop()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    // 100 polls of 10 ms give the child about a second to end before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}
