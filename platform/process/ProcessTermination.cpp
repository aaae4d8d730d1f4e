/*
 * Sends SIGTERM to a process once its owner and program are confirmed. Terminate first takes a
 * pidfd, then checks the pid through ProcessSnapshot, and signals through that same pidfd. The
 * order matters: a pidfd opened after the checks could already refer to a newcomer.
 */
#include "ProcessTermination.h"

#include "ProcessSnapshot.h"

#include <cerrno>
#include <csignal>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

int PidfdOpen(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int PidfdSendSignal(int pidfd, int signal)
{
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

TerminateResult ProcessTermination::Terminate(pid_t pid, const std::string& program)
{
    // ProgramName returns an empty name for an unreadable process, so an empty program would match
    // it.
    if (pid <= 1 || pid == ::getpid() || program.empty())
        return TerminateResult::Refused;
    const FileDescriptor pidfd(PidfdOpen(pid));
    if (pidfd.Get() < 0)
        return errno == ESRCH ? TerminateResult::Gone : TerminateResult::Failed;
    // With the pidfd held, /proc/<pid> is this process or, if it has ended
    // and the pid was reused, another one; the signal below then finds the
    // pidfd's process gone.
    const long long owner = ProcessSnapshot::OwnerUid(pid);
    // Tested before the uid comparison, or a vanished process would be reported as NotThisUser.
    if (owner < 0)
        return TerminateResult::Gone;
    if (owner != static_cast<long long>(::getuid()))
        return TerminateResult::NotThisUser;
    if (ProcessSnapshot::ProgramName(pid) != program)
        return TerminateResult::OtherProgram;
    if (PidfdSendSignal(pidfd.Get(), SIGTERM) != 0)
        return errno == ESRCH ? TerminateResult::Gone : TerminateResult::Failed;
    return TerminateResult::Signalled;
}
