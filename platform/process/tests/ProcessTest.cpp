// The snapshot and the end of a process against real processes: a copy of
// /bin/sleep under a name of its own in a temporary folder.

#include "ProcessSnapshot.h"
#include "ProcessTermination.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder with a copy of sleep called WatchedApp. Start records the
// children it spawns, WaitForSignal strikes off those it has reaped, and TearDown kills and reaps
// the rest.
class ProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/processtest-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        m_dir = pattern;
        // Mixed case, so that a match on "watchedapp" proves the lower-casing.
        m_program = m_dir / "WatchedApp";
        fs::copy_file("/bin/sleep", m_program);
        fs::permissions(m_program, fs::perms::owner_all);
    }

    void TearDown() override
    {
        // SIGKILL cannot be caught or ignored, so the blocking waitpid after it does not hang on a
        // sleeping child.
        for (pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(m_dir);
    }

    pid_t Start()
    {
        const std::string path = m_program.string();
        // Sixty seconds outlast the waits in these tests, yet a stray child still ends by itself.
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("60"), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
            return 0;
        // Recorded at once, so TearDown ends the child even if an assertion stops the test early.
        m_children.push_back(pid);
        // The exec has happened once /proc names the new program.
        for (int i = 0; i < 500 && ProcessSnapshot::ProgramName(pid) != "watchedapp"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return pid;
    }

    // The child's end status; -1 while it runs after the limit.
    int WaitForSignal(pid_t pid)
    {
        // 1000 rounds of 10 ms make a limit of about 10 seconds.
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // Once reaped, the pid may be given to another process, so TearDown must not
                // signal it.
                std::erase(m_children, pid);
                // 0 means the child exited by itself, which no signal number equals.
                return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    bool Running(pid_t pid)
    {
        int status = 0;
        // With WNOHANG, waitpid returns 0 for a child that exists but has not ended.
        return ::waitpid(pid, &status, WNOHANG) == 0;
    }

    fs::path m_dir;
    fs::path m_program;
    std::vector<pid_t> m_children;
};

TEST_F(ProcessTest, SnapshotListsTheProgramLowerCasedWithItsPid)
{
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    bool found = false;
    bool self = false;
    const std::string me = ProcessSnapshot::ProgramName(::getpid());
    for (const ProcessEntry& entry : ProcessSnapshot::Take()) {
        found = found || (entry.pid == pid && entry.name == "watchedapp");
        self = self || (entry.pid == ::getpid() && entry.name == me);
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(self);
    EXPECT_EQ(ProcessSnapshot::OwnerUid(pid), static_cast<long long>(::getuid()));
    EXPECT_TRUE(ProcessSnapshot::Take("/nonexistent").empty());
}

TEST_F(ProcessTest, TerminateSignalsOnlyTheListedProgramOfThisUser)
{
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    // The pid now runs another program than the row says: no signal.
    EXPECT_EQ(ProcessTermination::Terminate(pid, "thunder.exe"), TerminateResult::OtherProgram);
    EXPECT_TRUE(Running(pid));
    EXPECT_EQ(ProcessTermination::Terminate(pid, "watchedapp"), TerminateResult::Signalled);
    // This wait also reaps the child; a zombie would still hold the pid, and the Gone check below
    // would not see it free.
    EXPECT_EQ(WaitForSignal(pid), SIGTERM);
    // Reaped: the pid is gone.
    EXPECT_EQ(ProcessTermination::Terminate(pid, "watchedapp"), TerminateResult::Gone);
}

TEST_F(ProcessTest, TerminateRefusesInitItselfAndNonsense)
{
    const std::string me = ProcessSnapshot::ProgramName(::getpid());
    // The matching names are passed here and for this process, so a wrong name cannot explain the
    // refusal.
    EXPECT_EQ(ProcessTermination::Terminate(1, ProcessSnapshot::ProgramName(1)), TerminateResult::Refused);
    EXPECT_EQ(ProcessTermination::Terminate(::getpid(), me), TerminateResult::Refused);
    EXPECT_EQ(ProcessTermination::Terminate(0, "watchedapp"), TerminateResult::Refused);
    EXPECT_EQ(ProcessTermination::Terminate(-5, "watchedapp"), TerminateResult::Refused);
    // 2147483632 is positive and passes the first check, but lies above the highest pid Linux
    // hands out, so the pidfd cannot be opened.
    EXPECT_EQ(ProcessTermination::Terminate(0x7ffffff0, "watchedapp"), TerminateResult::Gone);
}

} // namespace
