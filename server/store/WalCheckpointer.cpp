#include "WalCheckpointer.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>
#include <map>

namespace {
std::atomic<int> g_checkpointerNumber{0};
}

std::shared_ptr<WalCheckpointer> WalCheckpointer::For(const QString& path)
{
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<WalCheckpointer>> running;
    const QString file = QFileInfo(path).absoluteFilePath();
    std::lock_guard<std::mutex> lock(mutex);
    // A file no connection holds any more keeps no entry (a weak pointer would
    // keep the whole checkpointer's memory).
    std::erase_if(running, [](const auto& entry) { return entry.second.expired(); });
    std::shared_ptr<WalCheckpointer> checkpointer = running[file].lock();
    if (!checkpointer) {
        checkpointer = std::make_shared<WalCheckpointer>(file, std::chrono::milliseconds(200));
        running[file] = checkpointer;
    }
    return checkpointer;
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
            while (!m_wake.wait_for(lock, period, [this] { return m_stop; })) {
                lock.unlock();
                // PASSIVE: copies what no reader still needs and never makes a
                // writer wait; a log with nothing new costs no disk flush.
                query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
                query.finish();
                lock.lock();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
