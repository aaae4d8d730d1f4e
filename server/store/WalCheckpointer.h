#pragma once

#include <QSqlDatabase>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

// Keeps an SQLite database's write-ahead log off the writer's thread, which
// for the server is the event loop of every meeting. Left to SQLite, a
// checkpoint runs inside whichever commit passes the log's threshold and
// waits for the disk twice (the log, then the database file); the server's
// connections turn that off ("PRAGMA wal_autocheckpoint = 0") and hand the
// file's checkpointer their commits instead:
// - past kCheckpointFrames pages of log, a thread and a connection of its own
//   copy the log into the file;
// - within a period of a commit, the same thread flushes the log, so a crash
//   of the machine loses at most that period's commits.
// One flush stays with the writer: after a checkpoint that copied the whole
// log, SQLite starts the log over at the next commit and flushes the new
// header in that commit. That happens once per kCheckpointFrames pages
// written, as with SQLite's own checkpoints, never once per period.
class WalCheckpointer {
public:
    // SQLite's own threshold for a checkpoint (4 MiB of 4 KiB pages).
    static constexpr int kCheckpointFrames = 1000;

    // The checkpointer of `db`'s file (open, in WAL mode already), which from
    // now on tells it of its commits. Every connection of the process to one
    // file shares it, and its thread ends when the last of them lets go.
    // Close `db` before letting go of the checkpointer.
    static std::shared_ptr<WalCheckpointer> For(const QSqlDatabase& db);

    WalCheckpointer(const QString& path, std::chrono::milliseconds period);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

private:
    static int OnCommit(void* self, sqlite3* db, const char* name, int frames);
    void Watch(const QSqlDatabase& db);
    void Run(QString path, std::chrono::milliseconds period);
    void FlushLog(const QString& path);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_checkpointWanted = false;
    // Commits since the log was last flushed.
    bool m_unflushed = false;
    std::thread m_thread;
};
