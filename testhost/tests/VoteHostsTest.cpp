// Three test hosts vote in meetingd's demo meeting: the chairman writes a
// vote in the editor and starts it; one attendee is on page 2 when the
// chairman stops it (her first page is committed, her wizard closes and her
// list shows the vote ended); a late joiner gets the wizard from the replayed
// start; the stored answers are the ones the pages were left with.

#include "MeetingdProcess.h"
#include "TestHostMeetingTest.h"
#include "TestHostProcess.h"
#include "TestParticipant.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Host = TestHostProcess;

class VoteHostsTest : public TestHostMeetingTest
{
protected:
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

    // Runs statements on meetingd's database (set-up the demo lacks).
    bool Sql(const QStringList& statements)
    {
        bool ok = true;
        const QString connection = QStringLiteral("setup");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(m_dir.filePath(QStringLiteral("meetingd.db")));
            ok = db.open();
            for (const QString& statement : statements) {
                QSqlQuery query(db);
                ok = ok && query.exec(statement);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return ok;
    }

    static uint16_t MediaPort(Host& host)
    {
        return static_cast<uint16_t>(HostState(host, "mediaPort").toString().toUInt());
    }

    // A peer publishes "BeginBallot" for a vote.
    static bool StartBallot(TestParticipant& peer, uint32_t voteId)
    {
        AMFVariant item = AMFVariant::MakeObject();
        item["name"] = "BeginBallot";
        item["id"] = "BeginBallot";
        item["toID"] = 0u;
        item["associatedUserID"] = 0u;
        item["body"] = voteId;
        return peer.Call("Remote_PubMsg", CallParameters({item}));
    }

    // The wizard stays shut on the host for a while.
    static bool StaysWithoutWizard(Host& host)
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(50);
            if (HostState(host, "votePage").toInt() != -1)
                return false;
        }
        return true;
    }

};

TEST_F(VoteHostsTest, AStoppedVoteCommitsWhatThePagesHoldAndALateJoinerGetsTheWizard)
{
    std::unique_ptr<Host> ann = StartHost("Ann", 61);
    std::unique_ptr<Host> bea = StartHost("Bea", 62);
    ASSERT_NO_FATAL_FAILURE(JoinWithTheFirstInTheChair(*ann, *bea));
    // The demo vote is listed, not started.
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*ann, "votes").toString().endsWith(QStringLiteral(":1")); }))
        << ann->Transcript().toStdString();
    const QString demo = HostState(*ann, "votes").toString();

    // Ann writes an unlimited two-question vote in the editor.
    ann->Send(R"({"step": "press", "panel": "data", "id": 1021})");
    ann->Send(R"({"step": "fill", "panel": "dialog", "id": 1183, "text": "Lunch"})");
    ann->Send(R"({"step": "fill", "panel": "dialog", "id": 1182, "text": "Where?\nPizza\nNoodles\n\nWhich days?\nMon\nTue"})");
    ann->Send(R"({"step": "press", "panel": "dialog", "id": 1170})");
    ann->Send(R"({"step": "press", "panel": "dialog", "id": 1177})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*ann, "votes").toString().split(u',').size() == 2; }))
        << ann->Transcript().toStdString();
    const QStringList rows = HostState(*ann, "votes").toString().split(u',');
    const int row = rows[0] == demo ? 1 : 0;
    const int voteId = rows[row].section(u':', 0, 0).toInt();
    ASSERT_GT(voteId, 0);

    // Started: Bea answers page 1 and is on page 2.
    ann->Send(QStringLiteral(R"({"step": "vote-row", "id": %1})").arg(row).toUtf8().constData());
    ann->Send(R"({"step": "press", "panel": "data", "id": 1070})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*bea, "votePage").toInt() == 0; })) << bea->Transcript().toStdString();
    bea->Send(R"({"step": "vote-option", "id": 1})");
    bea->Send(R"({"step": "press", "panel": "dialog", "id": 12324})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*bea, "votePage").toInt() == 1; })) << bea->Transcript().toStdString();

    // A late joiner gets the wizard from the replayed start.
    std::unique_ptr<Host> cy = StartHost("Cy", 63);
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*cy, "votePage").toInt() == 0; })) << cy->Transcript().toStdString();

    // Ann stops it: every wizard closes and every list shows it ended.
    ann->Send(R"({"step": "press", "panel": "data", "id": 1071})");
    const QString ended = QString::number(voteId) + QStringLiteral(":3");
    for (Host* host : {ann.get(), bea.get(), cy.get()}) {
        ASSERT_TRUE(TestHostWaitUntil([&] {
            return HostState(*host, "votePage").toInt() == -1 && HostState(*host, "votes").toString().contains(ended);
        })) << host->Transcript().toStdString();
    }
    ASSERT_TRUE(TestHostWaitUntil([&] { return StoredAnswers(voteId).contains(QStringLiteral("Bea:B")); }))
        << StoredAnswers(voteId).join(u' ').toStdString();
    EXPECT_EQ(StoredAnswers(voteId), QStringList{QStringLiteral("Bea:B")}) << "only the page Bea left";
}

#ifdef TESSALY_LONG_VOTE_RUN
// The one long run (a program of its own, with a time-out of its own): a
// 1-minute vote times out on the page that started it; the open wizard
// elsewhere closes and every list shows the vote ended.
TEST_F(VoteHostsTest, AOneMinuteVoteTimesOut)
{
    std::unique_ptr<Host> ann = StartHost("Ann", 61);
    std::unique_ptr<Host> bea = StartHost("Bea", 62);
    ASSERT_NO_FATAL_FAILURE(JoinWithTheFirstInTheChair(*ann, *bea));
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*ann, "votes").toString().endsWith(QStringLiteral(":1")); }))
        << ann->Transcript().toStdString();
    const QString demo = HostState(*ann, "votes").toString();
    // The editor's time limit starts at one minute.
    ann->Send(R"({"step": "press", "panel": "data", "id": 1021})");
    ann->Send(R"({"step": "fill", "panel": "dialog", "id": 1183, "text": "Quick"})");
    ann->Send(R"({"step": "fill", "panel": "dialog", "id": 1182, "text": "Now?\nYes\nNo"})");
    ann->Send(R"({"step": "press", "panel": "dialog", "id": 1177})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*ann, "votes").toString().split(u',').size() == 2; }))
        << ann->Transcript().toStdString();
    const QStringList rows = HostState(*ann, "votes").toString().split(u',');
    const int row = rows[0] == demo ? 1 : 0;
    const QString ended = rows[row].section(u':', 0, 0) + QStringLiteral(":3");
    ann->Send(QStringLiteral(R"({"step": "vote-row", "id": %1})").arg(row).toUtf8().constData());
    ann->Send(R"({"step": "press", "panel": "data", "id": 1070})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*bea, "votePage").toInt() == 0; })) << bea->Transcript().toStdString();
    for (Host* host : {ann.get(), bea.get()}) {
        ASSERT_TRUE(TestHostWaitUntil([&] {
            return HostState(*host, "votePage").toInt() == -1 && HostState(*host, "votes").toString().contains(ended);
        }, 120000)) << host->Transcript().toStdString();
    }
}
#endif

// "Other vote": the chairman's web address opens on the others' machines; a
// "file:" text, and the same address relayed by an attendee without the
// right, open nothing.
TEST_F(VoteHostsTest, OtherVoteOpensOnlyAWebAddressFromAVoteOperator)
{
    std::unique_ptr<Host> ann = StartHost("Ann", 61);
    std::unique_ptr<Host> bea = StartHost("Bea", 62);
    ASSERT_NO_FATAL_FAILURE(JoinWithTheFirstInTheChair(*ann, *bea));
    auto opened = [](Host& host) { return host.Count(QStringLiteral("opened")); };

    // One dialog at a time: the next opens after the last one's steps ran.
    auto otherVote = [&](const char* text) {
        const size_t done = ann->Count(QStringLiteral("done"));
        ann->Send(R"({"step": "press", "panel": "data", "id": 1075})");
        ann->Send(QStringLiteral(R"({"step": "fill", "panel": "dialog", "id": 1285, "text": "%1"})").arg(QLatin1String(text)).toUtf8().constData());
        ann->Send(R"({"step": "press", "panel": "dialog", "id": 1060})");
        return TestHostWaitUntil([&] { return ann->Count(QStringLiteral("done")) >= done + 3; });
    };
    ASSERT_TRUE(otherVote("file:///etc/passwd")) << ann->Transcript().toStdString();
    StaysWithoutWizard(*ann);
    ASSERT_TRUE(otherVote("https://vote.example.org/poll")) << ann->Transcript().toStdString();
    ASSERT_TRUE(TestHostWaitUntil([&] { return opened(*bea) == 1; })) << ann->Transcript().toStdString();
    EXPECT_EQ(bea->Last(QStringLiteral("opened")).value(QStringLiteral("url")).toString(), QStringLiteral("https://vote.example.org/poll"));
    EXPECT_EQ(opened(*ann), 0u) << "the sender's own machine opens nothing";

    TestParticipant eve(MediaPort(*ann), "1001", "Eve", 0);
    ASSERT_TRUE(eve.ConnectAndJoin());
    ASSERT_TRUE(eve.Call("ServerFunc_CallClientFunc",
                         CallParameters({"ClientFunc_OtherVote", 0u, "https://vote.example.org/eve"})));
    EXPECT_TRUE(StaysWithoutWizard(*bea));
    EXPECT_EQ(opened(*bea), 1u) << bea->Transcript().toStdString();
}

// A peer that is neither chairman nor vote operator starts the demo vote:
// meetingd refuses the item and no host opens a wizard.
TEST_F(VoteHostsTest, ABallotFromAnAttendeeWithoutTheRightOpensNoWizard)
{
    std::unique_ptr<Host> ann = StartHost("Ann", 61);
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*ann, "votes").toString().endsWith(QStringLiteral(":1")); }))
        << ann->Transcript().toStdString();
    const uint32_t demo = HostState(*ann, "votes").toString().section(u':', 0, 0).toUInt();
    TestParticipant peer(MediaPort(*ann), "1001", "Eve", 0);
    ASSERT_TRUE(peer.ConnectAndJoin());
    ASSERT_TRUE(StartBallot(peer, demo));
    EXPECT_TRUE(StaysWithoutWizard(*ann)) << ann->Transcript().toStdString();
}

// In the live product (1002) only the audience answers: the chairman (a peer
// in a meeting without chair password) starts a vote, the audience's host
// gets the wizard, the attendee's does not.
TEST_F(VoteHostsTest, InTheLiveProductOnlyTheAudienceGetsTheWizard)
{
    ASSERT_TRUE(Sql({
        QStringLiteral("UPDATE meetings SET chair_hash = '' WHERE id = 1002"),
        QStringLiteral("INSERT INTO votes (id, meeting_id, title, type, must_answer, expire_time, result_show, status)"
                       " VALUES (77, 1002, 'Live vote', 0, 0, 0, 1, 2)"),
        QStringLiteral("INSERT INTO vote_questions (id, vote_id, position, content, theme_type) VALUES (770, 77, 1, 'Good?', 0)"),
        QStringLiteral("INSERT INTO vote_options (question_id, position, text) VALUES (770, 1, 'Yes')"),
        QStringLiteral("INSERT INTO vote_options (question_id, position, text) VALUES (770, 2, 'No')"),
    }));
    std::unique_ptr<Host> audience = StartHost("Aud", 71, 1002, 2);
    std::unique_ptr<Host> attendee = StartHost("Att", 72, 1002, 0);
    for (Host* host : {audience.get(), attendee.get()})
        ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*host, "id").toDouble() != 0; })) << host->Transcript().toStdString();
    TestParticipant chair(MediaPort(*attendee), "1002", "Chair", 0);
    ASSERT_TRUE(chair.ConnectAndJoin());
    AMFVariant claim = AMFVariant::MakeObject();
    claim["name"] = "ChairmanChange";
    claim["id"] = "ChairmanChange";
    claim["toID"] = 0u;
    claim["associatedUserID"] = chair.Id();
    claim["body"] = chair.Id();
    ASSERT_TRUE(chair.Call("Remote_PubMsg", CallParameters({claim})));
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*attendee, "chairmanID").toDouble() == chair.Id(); }))
        << attendee->Transcript().toStdString();
    ASSERT_TRUE(StartBallot(chair, 77));
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*audience, "votePage").toInt() == 0; })) << audience->Transcript().toStdString();
    EXPECT_TRUE(StaysWithoutWizard(*attendee)) << attendee->Transcript().toStdString();
}

} // namespace
