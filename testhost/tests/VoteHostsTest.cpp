// Three test hosts vote in meetingd's demo meeting: the chairman writes a
// vote in the editor and starts it; one attendee is on page 2 when the
// chairman stops it (her first page is committed, her wizard closes and her
// list shows the vote ended); a late joiner gets the wizard from the replayed
// start; the stored answers are the ones the pages were left with.

#include "MeetingdProcess.h"
#include "TestHostProcess.h"

#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Host = TestHostProcess;

QJsonValue State(Host& host, const char* key)
{
    return host.Last(QStringLiteral("state")).value(QLatin1String(key));
}

class VoteHostsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestHostApp();
        ASSERT_TRUE(m_dir.isValid());
        m_meetingd = std::make_unique<MeetingdProcess>(m_dir.filePath(QStringLiteral("meetingd.db")));
        QString output;
        ASSERT_TRUE(m_meetingd->Start(&output)) << output.toStdString();
    }

    std::unique_ptr<Host> StartHost(const char* name, int account)
    {
        const QString address = QStringLiteral("ivra://127.0.0.1:%1/1001/%2/0/0/%3/1/52013/")
                                    .arg(m_meetingd->HttpPort())
                                    .arg(QLatin1String(name))
                                    .arg(account);
        return std::make_unique<Host>(address, m_dir.filePath(QLatin1String(name)));
    }

    // The answers meetingd keeps for a vote, "nickname:letters" per row.
    QStringList StoredAnswers(int voteId)
    {
        QStringList rows;
        const QString connection = QStringLiteral("answers");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(m_dir.filePath(QStringLiteral("meetingd.db")));
            if (db.open()) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("SELECT nickname, select_answer FROM vote_answers WHERE vote_id = ? ORDER BY id"));
                query.addBindValue(voteId);
                query.exec();
                while (query.next())
                    rows << query.value(0).toString() + u':' + query.value(1).toString();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return rows;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MeetingdProcess> m_meetingd;
};

TEST_F(VoteHostsTest, AStoppedVoteCommitsWhatThePagesHoldAndALateJoinerGetsTheWizard)
{
    std::unique_ptr<Host> ann = StartHost("Ann", 61);
    std::unique_ptr<Host> bea = StartHost("Bea", 62);
    for (Host* host : {ann.get(), bea.get()})
        ASSERT_TRUE(TestHostWaitUntil([&] { return host->RosterNames().size() == 2 && State(*host, "id").toDouble() != 0; }))
            << host->Transcript().toStdString();
    // The chair, through the apply-chairman dialog.
    ann->Send(R"({"step": "menu", "panel": "top", "command": 32945})");
    ann->Send(R"({"step": "fill", "panel": "dialog", "id": 1055, "text": "chair123"})");
    ann->Send(R"({"step": "press", "panel": "dialog", "id": 1060})");
    const double annId = State(*ann, "id").toDouble();
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*bea, "chairmanID").toDouble() == annId; })) << bea->Transcript().toStdString();
    // The demo vote is listed, not started.
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*ann, "votes").toString().endsWith(QStringLiteral(":1")); }))
        << ann->Transcript().toStdString();
    const QString demo = State(*ann, "votes").toString();

    // Ann writes an unlimited two-question vote in the editor.
    ann->Send(R"({"step": "press", "panel": "data", "id": 1021})");
    ann->Send(R"({"step": "fill", "panel": "dialog", "id": 1183, "text": "Lunch"})");
    ann->Send(R"({"step": "fill", "panel": "dialog", "id": 1182, "text": "Where?\nPizza\nNoodles\n\nWhich days?\nMon\nTue"})");
    ann->Send(R"({"step": "press", "panel": "dialog", "id": 1170})");
    ann->Send(R"({"step": "press", "panel": "dialog", "id": 1177})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*ann, "votes").toString().split(u',').size() == 2; }))
        << ann->Transcript().toStdString();
    const QStringList rows = State(*ann, "votes").toString().split(u',');
    const int row = rows[0] == demo ? 1 : 0;
    const int voteId = rows[row].section(u':', 0, 0).toInt();
    ASSERT_GT(voteId, 0);

    // Started: Bea answers page 1 and is on page 2.
    ann->Send(QStringLiteral(R"({"step": "vote-row", "id": %1})").arg(row).toUtf8().constData());
    ann->Send(R"({"step": "press", "panel": "data", "id": 1070})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*bea, "votePage").toInt() == 0; })) << bea->Transcript().toStdString();
    bea->Send(R"({"step": "vote-option", "id": 1})");
    bea->Send(R"({"step": "press", "panel": "dialog", "id": 12324})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*bea, "votePage").toInt() == 1; })) << bea->Transcript().toStdString();

    // A late joiner gets the wizard from the replayed start.
    std::unique_ptr<Host> cy = StartHost("Cy", 63);
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*cy, "votePage").toInt() == 0; })) << cy->Transcript().toStdString();

    // Ann stops it: every wizard closes and every list shows it ended.
    ann->Send(R"({"step": "press", "panel": "data", "id": 1071})");
    const QString ended = QString::number(voteId) + QStringLiteral(":3");
    for (Host* host : {ann.get(), bea.get(), cy.get()}) {
        ASSERT_TRUE(TestHostWaitUntil([&] {
            return State(*host, "votePage").toInt() == -1 && State(*host, "votes").toString().contains(ended);
        })) << host->Transcript().toStdString();
    }
    ASSERT_TRUE(TestHostWaitUntil([&] { return StoredAnswers(voteId).contains(QStringLiteral("Bea:B")); }))
        << StoredAnswers(voteId).join(u' ').toStdString();
    EXPECT_EQ(StoredAnswers(voteId), QStringList{QStringLiteral("Bea:B")}) << "only the page Bea left";
}

} // namespace
