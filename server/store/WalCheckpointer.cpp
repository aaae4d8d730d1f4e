#include "WalCheckpointer.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>

namespace {
std::atomic<int> g_checkpointerNumber{0};
}

WalCheckpointer::~WalCheckpointer()
{
    Stop();
}

void WalCheckpointer::Start(const QString& path, std::chrono::milliseconds period)
{
    Stop();
    m_stop = false;
    m_thread = std::thread([this, path, period] { Run(path, period); });
}

void WalCheckpointer::Stop()
{
    if (!m_thread.joinable())
        return;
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
