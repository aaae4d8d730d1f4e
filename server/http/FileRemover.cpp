#include "FileRemover.h"

#include "LoopPriority.h"

#include <QFile>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one call frees: a few tenths of a millisecond in the kernel.
constexpr off_t kFreedAtOnce = 4 * 1024 * 1024;

// Closes the descriptors of removed files, where their blocks are freed.
class Closer {
public:
    // Descriptors waiting at most; past them the caller closes its own.
    static constexpr size_t kMaxWaiting = 64;

    Closer() : m_thread([this] { Run(); }) {}
    ~Closer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    bool Take(int fd)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping || m_waiting.size() >= kMaxWaiting)
                return false;
            m_waiting.push_back(fd);
        }
        m_wake.notify_one();
        return true;
    }

private:
    void Run()
    {
        LoopPriority::LowerThisThread();
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_waiting.empty())
                return;
            const int fd = m_waiting.front();
            m_waiting.pop_front();
            lock.unlock();
            ::close(fd);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<int> m_waiting;
    bool m_stopping = false;
    std::thread m_thread;
};

Closer& TheCloser()
{
    static Closer closer;
    return closer;
}

} // namespace

bool FileRemover::Remove(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Held across the unlink, the descriptor keeps the blocks until it closes.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    const bool removed = ::unlink(name.constData()) == 0;
    if (fd >= 0 && !(removed && TheCloser().Take(fd)))
        ::close(fd);
    return removed;
}

bool FileRemover::Empty(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    for (off_t size = status.st_size; size > 0;) {
        const off_t smaller = (size - 1) / kFreedAtOnce * kFreedAtOnce;
        if (::ftruncate(fd, smaller) != 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        size = smaller;
        LoopPriority::GiveWay();
    }
    return true;
}
