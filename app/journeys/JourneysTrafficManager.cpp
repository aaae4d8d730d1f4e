// The traffic manager: the web service names programs that slow a meeting
// down; while one of them runs, the data area gains the traffic manager's
// tab with the program listed, and "End Program" ends it. The journey names a
// program of its own (a copy of sleep under a name no other process on the
// machine has) in its own meetingd's list, so journeys running beside it
// see nothing.

#include "Journey.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

constexpr int kEndProgram = 1069;

class TrafficJourney : public Journey
{
protected:
    // The kernel keeps 15 characters of a program's name; the process id
    // keeps the name apart from other journeys'.
    static QString WatchedName() { return QStringLiteral("watched%1").arg(::getpid() % 100000000); }

    ::testing::AssertionResult NameInMeetingd(const QString& name)
    {
        const QString connection = QStringLiteral("traffic-journey");
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            database.setDatabaseName(MeetingdDatabase());
            if (!database.open()) {
                result = ::testing::AssertionFailure() << database.lastError().text().toStdString();
            } else {
                QSqlQuery query(database);
                query.prepare(QStringLiteral("INSERT INTO apps (appname) VALUES (?)"));
                query.addBindValue(name);
                if (!query.exec())
                    result = ::testing::AssertionFailure() << query.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return result;
    }

    ::testing::AssertionResult StartWatchedProgram(const QString& name)
    {
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        const QString copy = QDir(m_programs.path()).filePath(name);
        if (sleep.isEmpty() || !QFile::copy(sleep, copy))
            return ::testing::AssertionFailure() << "cannot copy sleep to " << copy.toStdString();
        m_program.start(copy, {QStringLiteral("600")});
        if (!m_program.waitForStarted(5000))
            return ::testing::AssertionFailure() << "the watched program did not start";
        return ::testing::AssertionSuccess();
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
        Journey::TearDown();
    }

    QTemporaryDir m_programs;
    QProcess m_program;
};

} // namespace

TEST_F(TrafficJourney, AWatchedProgramIsListedAndEndedFromTheTrafficManager)
{
    ASSERT_TRUE(m_programs.isValid());
    const QString name = WatchedName();
    ASSERT_TRUE(NameInMeetingd(name));
    ASSERT_TRUE(StartWatchedProgram(name));

    // The list of watched programs comes with the join.
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    ann.Raise(MeetingTitle());
    const QString tab = Text("Traffic_Manager");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasTab(tab); }, 20000)) << "no traffic manager tab while the program runs";
    ASSERT_TRUE(ann.ClickTab(tab));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CTrafficMgrDlg"), kEndProgram).isValid(); }, 5000));
    EXPECT_EQ(ann.Texts(QStringLiteral("CTrafficMgrDlg"), kEndProgram).value(0), Text("Traffic_EndProgress"));
    Step(QStringLiteral("the traffic manager lists the program"), &ann);

    ann.Click(QStringLiteral("CTrafficMgrDlg"), kEndProgram);
    EXPECT_TRUE(m_program.waitForFinished(10000)) << "End Program left the program running";
    // The next scan finds nothing and takes the tab away.
    EXPECT_TRUE(WaitUntil([&] { return !ann.HasTab(tab); }, 20000)) << "the tab stayed after the program ended";
    Step(QStringLiteral("the program ended, the tab gone"), &ann);
}
