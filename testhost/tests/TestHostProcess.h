#pragma once
// One tessaly_testhost process and the events it wrote, for tests that start
// several of them against one meetingd.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include "TestTimeScale.h"

#include <functional>
#include <vector>

// Runs one statement on meetingd's database file (a test's set-up before the
// hosts join); false when the file cannot be opened or the statement fails.
inline bool RunMeetingdSql(const QString& databaseFile, const QString& statement)
{
    const QString connection = QStringLiteral("testhost-setup");
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databaseFile);
        done = db.open() && QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return done;
}

inline QCoreApplication* TestHostApp()
{
    static int argc = 1;
    static char name[] = "testhost_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// Processes events until done() or the limit (scaled by TestTimeScale).
inline bool TestHostWaitUntil(const std::function<bool()>& done, int limitMs = 30000)
{
    QDeadlineTimer deadline(TestTimeScale::Ms(limitMs));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class TestHostProcess
{
public:
    // `extra` adds to the host's environment (e.g. TESSALY_TESTHOST_LOGIN).
    TestHostProcess(const QString& address, const QString& home, const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TESSALY_HOME"), home);
        environment.insert(extra);
        m_process.setProcessEnvironment(environment);
        m_process.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { Read(); });
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessaly_testhost"), {address});
    }

    ~TestHostProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void Send(const char* step)
    {
        m_process.write(step);
        m_process.write("\n");
        // Written now: a test may block elsewhere without running the event loop.
        m_process.waitForBytesWritten(5000);
    }

    // The latest event of that kind; an empty object before the first.
    QJsonObject Last(const QString& kind) const
    {
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
            if (it->value(QStringLiteral("event")).toString() == kind)
                return *it;
        }
        return {};
    }

    // How many events of that kind came so far.
    size_t Count(const QString& kind) const
    {
        size_t count = 0;
        for (const QJsonObject& event : m_events)
            count += event.value(QStringLiteral("event")).toString() == kind ? 1 : 0;
        return count;
    }

    bool Has(const std::function<bool(const QJsonObject&)>& match) const
    {
        for (const QJsonObject& event : m_events) {
            if (match(event))
                return true;
        }
        return false;
    }

    QStringList RosterNames() const
    {
        QStringList names;
        for (const QJsonValue& entry : Last(QStringLiteral("roster")).value(QStringLiteral("participants")).toArray())
            names << entry.toObject().value(QStringLiteral("name")).toString();
        names.sort();
        return names;
    }

    QString Transcript()
    {
        QString text;
        for (const QJsonObject& event : m_events)
            text += QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
        return text + QString::fromUtf8(m_process.readAllStandardError());
    }

    QProcess& Process() { return m_process; }

private:
    void Read()
    {
        m_buffer += m_process.readAllStandardOutput();
        for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
            const QJsonDocument document = QJsonDocument::fromJson(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
            if (document.isObject())
                m_events.push_back(document.object());
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    std::vector<QJsonObject> m_events;
};
