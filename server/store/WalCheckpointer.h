#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Checkpoints an SQLite database's write-ahead log from a thread and a
// connection of its own. A checkpoint waits for the disk twice (the log, then
// the database file); left to SQLite, it runs inside whichever commit passes
// the log's threshold, on the writer's thread, which for the server is the
// event loop of every meeting. The server's connections turn that off
// ("PRAGMA wal_autocheckpoint = 0") and keep one of these beside them, so a
// slow or busy disk delays the log's copy into the file, never a meeting.
class WalCheckpointer {
public:
    WalCheckpointer() = default;
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Starts checkpointing `path` every `period`; the database is in WAL mode
    // already. A second Start restarts on the new path.
    void Start(const QString& path, std::chrono::milliseconds period = std::chrono::milliseconds(200));
    // Ends the thread after the checkpoint under way, if any.
    void Stop();

private:
    void Run(QString path, std::chrono::milliseconds period);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};
