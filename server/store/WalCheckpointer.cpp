#include "WalCheckpointer.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <map>

namespace {
std::atomic<int> g_checkpointerNumber{0};
}

std::shared_ptr<WalCheckpointer> WalCheckpointer::For(const QSqlDatabase& db)
{
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<WalCheckpointer>> running;
    const QString file = QFileInfo(db.databaseName()).absoluteFilePath();
    std::shared_ptr<WalCheckpointer> checkpointer;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A file no connection holds any more keeps no entry (a weak pointer
        // would keep the whole checkpointer's memory).
        std::erase_if(running, [](const auto& entry) { return entry.second.expired(); });
        checkpointer = running[file].lock();
        if (!checkpointer) {
            checkpointer = std::make_shared<WalCheckpointer>(file, std::chrono::milliseconds(200));
            running[file] = checkpointer;
        }
    }
    checkpointer->Watch(db);
    return checkpointer;
}

void WalCheckpointer::Watch(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    if (sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData()))
        sqlite3_wal_hook(connection, &WalCheckpointer::OnCommit, this);
}

// On the writer's thread, after each commit: only a note and a wake-up.
int WalCheckpointer::OnCommit(void* self, sqlite3*, const char*, int frames)
{
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    const bool checkpoint = frames >= kCheckpointFrames;
    {
        std::lock_guard<std::mutex> lock(checkpointer->m_mutex);
        checkpointer->m_unflushed = true;
        checkpointer->m_checkpointWanted |= checkpoint;
    }
    if (checkpoint)
        checkpointer->m_wake.notify_all();
    return SQLITE_OK;
}

WalCheckpointer::WalCheckpointer(const QString& path, std::chrono::milliseconds period)
    : m_thread([this, path, period] { Run(path, period); })
{
}

WalCheckpointer::~WalCheckpointer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void WalCheckpointer::Run(QString path, std::chrono::milliseconds period)
{
    const QString name = QStringLiteral("wal-checkpoint-%1").arg(++g_checkpointerNumber);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
            std::unique_lock<std::mutex> lock(m_mutex);
            while (true) {
                m_wake.wait_for(lock, period, [this] { return m_stop || m_checkpointWanted; });
                if (m_stop)
                    break;
                const bool checkpoint = m_checkpointWanted;
                const bool flush = m_unflushed;
                m_checkpointWanted = m_unflushed = false;
                lock.unlock();
                if (checkpoint) {
                    // PASSIVE: copies what no reader still needs and never
                    // makes a writer wait.
                    query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
                    query.finish();
                }
                // A checkpoint flushes the log only when it copies something:
                // one that a reader held back leaves the commits to this.
                if (flush)
                    FlushLog(path);
                lock.lock();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void WalCheckpointer::FlushLog(const QString& path)
{
    // The log's pages wait in the kernel's cache until flushed; any descriptor
    // of the file flushes them. Opened each time: the log is a file SQLite
    // removes and makes again as connections come and go.
    const int log = ::open(QFile::encodeName(path + QStringLiteral("-wal")).constData(), O_RDONLY | O_CLOEXEC);
    if (log < 0)
        return;
    ::fdatasync(log);
    ::close(log);
}
