#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// Checkpoints an SQLite database's write-ahead log from a thread and a
// connection of its own. A checkpoint waits for the disk twice (the log, then
// the database file); left to SQLite, it runs inside whichever commit passes
// the log's threshold, on the writer's thread, which for the server is the
// event loop of every meeting. The server's connections turn that off
// ("PRAGMA wal_autocheckpoint = 0") and hold the file's checkpointer, so a
// slow or busy disk delays the log's copy into the file. One flush stays with
// the writer: after a checkpoint that copied the whole log, SQLite starts the
// log over at the next commit and flushes the new header in that commit.
class WalCheckpointer {
public:
    // The checkpointer of the file at `path` (in WAL mode already): every
    // connection of the process to one file shares it, and its thread ends
    // when the last of them lets go.
    static std::shared_ptr<WalCheckpointer> For(const QString& path);

    WalCheckpointer(const QString& path, std::chrono::milliseconds period);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

private:
    void Run(QString path, std::chrono::milliseconds period);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
