// Journeys that change their own meetingd's database before the program
// joins. The traffic manager: the web service names programs that slow a
// meeting down; while one of them runs, the data area gains the traffic
// manager's tab with the program listed, and "End Program" ends it. The
// journey names a program of its own (a copy of sleep under a name no other
// process on the machine has), so journeys running beside it see nothing.
// An ended meeting: its address gets the ended meeting's message and the
// program ends.

#include "Journey.h"
#include "TestTimeScale.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantList>

#include <unistd.h>

namespace {

constexpr int kEndProgram = 1069;

class OwnRowsJourney : public Journey
{
protected:
    // The kernel keeps 15 characters of a program's name; the process id
    // keeps the name apart from other journeys'.
    static QString WatchedName() { return QStringLiteral("watched%1").arg(::getpid() % 100000000); }

    // One statement on meetingd's database, its values bound in order.
    ::testing::AssertionResult ChangeMeetingd(const QString& sql, const QVariantList& values)
    {
        const QString connection = QStringLiteral("own-rows-journey");
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            database.setDatabaseName(MeetingdDatabase());
            if (!database.open()) {
                result = ::testing::AssertionFailure() << database.lastError().text().toStdString();
            } else {
                QSqlQuery query(database);
                query.prepare(sql);
                for (const QVariant& value : values)
                    query.addBindValue(value);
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

TEST_F(OwnRowsJourney, AWatchedProgramIsListedAndEndedFromTheTrafficManager)
{
    ASSERT_TRUE(m_programs.isValid());
    const QString name = WatchedName();
    ASSERT_TRUE(ChangeMeetingd(QStringLiteral("INSERT INTO apps (appname) VALUES (?)"), {name}));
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

TEST_F(OwnRowsJourney, AnEndedMeetingsAddressSaysSoAndTheProgramEnds)
{
    // Status 2 in the catalog: the meeting is over.
    ASSERT_TRUE(ChangeMeetingd(QStringLiteral("UPDATE meetings SET status = 2 WHERE id = ?"), {1003}));
    JourneyParticipant& cid = Participant(QStringLiteral("Cid"));
    ASSERT_TRUE(cid.Start({Address(QStringLiteral("1003"), QStringLiteral("Cid"), 3)}));
    const QString ended = Text("MRC_S2C_meetingIsEnd");
    ASSERT_TRUE(WaitUntil([&] { return cid.Texts(QStringLiteral("QMessageBox")).contains(ended); }, 30000))
        << cid.WindowTitles().join(u',').toStdString() << "\n" << cid.Output().toStdString();
    Step(QStringLiteral("Cid is told the meeting has ended"));
    ASSERT_TRUE(cid.ClickButton(Text("MRC_alert_ok")));
    int code = -1;
    EXPECT_TRUE(cid.WaitForExit(TestTimeScale::Ms(20000), &code)) << "the program went on without a meeting";
}
