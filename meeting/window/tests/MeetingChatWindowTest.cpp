// Chat and questions in the meeting window, against meetingd's web service
// and the recording media client: the exact relayed call of each kind of
// line, the echo rule of each product type, received lines, feedback, and
// questions landing in meetingd's store.

#include "CDataDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMyRichEditCtrl.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CMyListCtrl.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CUserListDlg.h"
#include "CWebServiceClient.h"
#include "TestParticipant.h"
#include "WindowTestSupport.h"

#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Drives chat and questions in a real meeting window from both ends and compares what leaves it
// with what it shows. Join gives a test a connected window with Ann and Bob in the room and an
// empty call record. Lines then go out through Type or come in through Receive, and the tests read
// the recorded calls, the chat panes and the participant table. Questions take another route, so
// they are read back from the SQLite store. The application object and the media client outlive a
// window, so a window is destroyed and pending events are drained before the next Join.
struct StoredQuestion
{
    // The fields stand in the column order of the SELECT in Questions, which fills them by
    // position; a field moved here would take another column's value.
    qint64 meeting = 0;
    std::string name;
    std::string message;
    std::string flag;
};

class MeetingChatWindowTest : public MeetingdSuiteTest
{
protected:
    // Ids inside the meeting. Ann is the window's own user, so her id is the sender expected in
    // the relayed calls.
    static constexpr uint32_t kAnn = 11;
    static constexpr uint32_t kBob = 12;

    // A fatal failure here keeps the test body from running, and the service's output is printed
    // as the reason.
    void SetUp() override { ASSERT_TRUE(Meetingd().Started()) << Meetingd().Output(); }

    // The window goes first and the client's queue is drained after it, so that no event in flight
    // meets the next test's window. The flag is put back because tests hide the chat area.
    void TearDown() override
    {
        m_dialog.reset();
        WaitUntilClientDelivered();
        theApp.m_bShowChatArea = true;
    }

    // Ann joins the meeting (1001 of product type 0 or 1002 of type 1) in a
    // role (2: audit) and is present as 11 with Bob (12) in the room.
    void Join(int meeting, int role = 0)
    {
        ResetTestMediaClient();
        SetMeetingApp(MeetingAddress(Meetingd().HttpPort(), QString::number(meeting), role,
                                     meeting == 1001 ? 52013 : 52014));
        m_dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitForConnect());
        AMFVariant bob = AMFVariant::MakeObject();
        bob["m_MeetBuddyID"] = kBob;
        bob["m_NickName"] = "Bob";
        bob["m_EnablePresence"] = true;
        ASSERT_TRUE(ReceivePresence(kAnn, {bob}));
        ASSERT_NE(CParticipantManager::GetInstance()->FindUser(kBob), nullptr);
        // Joining makes calls of its own; with those cleared, a test can demand exactly one
        // relayed call.
        TestMediaClient().ClearCalls();
    }

    // Sends from the pane of the partner selected at that moment, so a private line needs its
    // partner chosen beforehand.
    void Type(const char* text)
    {
        m_dialog->m_Panels.m_pExchangeAreaDlg->Pane(m_dialog->m_Panels.m_pExchangeAreaDlg->CurrentPartner())->SendBox()->setPlainText(text);
        m_dialog->m_Panels.m_pExchangeAreaDlg->SendInput();
    }

    // Waits until the window has taken the invoke, so a caller can check panes and participants
    // straight after.
    void Receive(const char* name, AMFVariant parameters)
    {
        TestMediaClient().PostInvoke(name, parameters);
        ASSERT_TRUE(WaitUntilClientDelivered());
    }

    // Returns the whole table in id order, so a caller can remember the size and later look only
    // at the rows past it. A database that does not open gives an empty list instead of an error.
    static std::vector<StoredQuestion> Questions()
    {
        std::vector<StoredQuestion> rows;
        {
            // The inner scope destroys the query and this handle before removeDatabase, which Qt
            // requires to be called with no user of the connection left. Freeing the name lets the
            // next poll register it again.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("questions"));
            db.setDatabaseName(Meetingd().DatabasePath());
            if (db.open()) {
                QSqlQuery query(db);
                query.exec(QStringLiteral("SELECT meeting_id, name, message, flag FROM questions ORDER BY id"));
                while (query.next())
                    rows.push_back({query.value(0).toLongLong(), query.value(1).toString().toStdString(),
                                    query.value(2).toString().toStdString(), query.value(3).toString().toStdString()});
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("questions"));
        return rows;
    }

    std::unique_ptr<CMeetingMainDlg> m_dialog;
};

TEST_F(MeetingChatWindowTest, SentLinesGoOutAsTheNineElementCallAndEchoByProductType)
{
    struct Case
    {
        int meeting;
        // The pane typed into, 0 being the public one, while target is the id expected in the
        // call. The two differ only for the public pane of product type 1: pane 0 goes out to
        // 0xFFFFFFFD.
        uint32_t pane;
        uint32_t target;
        int type;
        bool echoed;
    };
    const Case cases[] = {
        {1001, 0, 0, 0, true},
        {1001, kBob, kBob, 2, true},
        {1002, 0, 0xFFFFFFFD, 0, false},
        {1002, kBob, kBob, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "meeting " << c.meeting << " pane " << c.pane);
        // An assertion that fails inside Join only returns from Join; this wrapper makes it stop
        // the test as well.
        ASSERT_NO_FATAL_FAILURE(Join(c.meeting));
        ASSERT_EQ(theApp.m_nProductType, c.meeting == 1002 ? 1 : 0) << "the meeting's own product type";
        if (c.pane != 0)
            m_dialog->m_Panels.m_pUserListDlg->m_sigPrivateChat.Emit(static_cast<int>(c.pane));
        Type("hello");
        const std::vector<MediaCall> calls = TestMediaClient().ServerCalls("ServerFunc_CallClientFunc2");
        ASSERT_EQ(calls.size(), 1u);
        const AMFVariant& p = calls[0].Parameters();
        // The size is settled before elements are read by position. Elements 4 to 8 hold text,
        // sender id, name, type and format, the order in which the receiving tests post them after
        // the server's sender id.
        ASSERT_EQ(p.MapSize(), 9u);
        EXPECT_EQ(p[0u].Type(), VT_Null);
        EXPECT_EQ(p[1u].AsString(), "ClientFunc_ReceiveText");
        EXPECT_EQ(p[2u].AsUInt(), c.target);
        EXPECT_FALSE(p[3u].AsBool()) << "the demo meetings keep no chat";
        EXPECT_EQ(p[4u].AsString(), "hello");
        EXPECT_EQ(p[5u].AsUInt(), kAnn);
        EXPECT_EQ(p[6u].AsString(), "Ann");
        EXPECT_EQ(p[7u].AsInt(), c.type);
        EXPECT_EQ(p[8u].AsString().rfind("cbsize=116;", 0), 0u) << "the pane's send format";
        // The recording client sends nothing back, so a count of 0 shows that the window left the
        // line for the server to return instead of adding it itself.
        EXPECT_EQ(m_dialog->m_Panels.m_pExchangeAreaDlg->Lines(c.pane).count(QStringLiteral("Ann: hello")), c.echoed ? 1 : 0);
        m_dialog.reset();
        WaitUntilClientDelivered();
    }
}

TEST_F(MeetingChatWindowTest, ReceivedLinesNameTheServersSenderUnderItsRosterName)
{
    ASSERT_NO_FATAL_FAILURE(Join(1001));
    CExchangeAreaDlg& area = *m_dialog->m_Panels.m_pExchangeAreaDlg;
    // Bob's private line claiming to come from 99 "Mallory": it is Bob's.
    Receive("ClientFunc_ReceiveText", CallParameters({kBob, "psst", 99u, "Mallory", 2, ""}));
    EXPECT_EQ(area.Lines(kBob), QStringList({"Bob: psst"}));
    EXPECT_TRUE(area.Lines(99).isEmpty());
    // A sender not in the roster shows under the name it sent.
    Receive("ClientFunc_ReceiveText", CallParameters({40u, "hi all", 40u, "Stranger", 0, ""}));
    EXPECT_EQ(area.Lines(0).back(), QStringLiteral("Stranger: hi all"));
    EXPECT_EQ(CParticipantManager::GetInstance()->FindUser(40), nullptr) << "only an audit participant adds senders";
    // An empty line is passed on as it is.
    Receive("ClientFunc_ReceiveText", CallParameters({kBob, "", kBob, "Bob", 0, ""}));
    EXPECT_EQ(area.Lines(0).back(), QStringLiteral("Bob: "));

    // Any line opens a hidden chat area, a question too, which shows nowhere.
    const struct
    {
        // Type 1 is a question and adds no public line, type 0 is a public line and adds one.
        int type;
        qsizetype publicLines;
    } cases[] = {{1, 0}, {0, 1}};
    for (const auto& c : cases) {
        // The line itself has to bring the area back, which also leaves it shown for the toggle of
        // the next round.
        m_dialog->ToggleChatArea();
        ASSERT_FALSE(theApp.m_bShowChatArea);
        const qsizetype before = area.Lines(0).size();
        Receive("ClientFunc_ReceiveText", CallParameters({kBob, "q", kBob, "Bob", c.type, ""}));
        EXPECT_TRUE(theApp.m_bShowChatArea) << c.type;
        EXPECT_TRUE(area.isVisible()) << c.type;
        EXPECT_EQ(area.Lines(0).size() - before, c.publicLines) << c.type;
    }
    // So does the user list's private chat, which then selects that partner.
    m_dialog->ToggleChatArea();
    ASSERT_FALSE(theApp.m_bShowChatArea);
    m_dialog->m_Panels.m_pUserListDlg->m_sigPrivateChat.Emit(static_cast<int>(kBob));
    EXPECT_TRUE(theApp.m_bShowChatArea);
    EXPECT_EQ(area.CurrentPartner(), kBob);
}

TEST_F(MeetingChatWindowTest, AnAuditParticipantAddsAnUnknownSenderUnderTheServersId)
{
    // Role 2 is the one difference from the unknown sender above, who was shown but not added. Ids
    // 40 and 41 differ so that the test can tell which of them was taken.
    ASSERT_NO_FATAL_FAILURE(Join(1001, 2));
    Receive("ClientFunc_ReceiveText", CallParameters({40u, "hi all", 41u, "Stranger", 0, ""}));
    const CParticipant* added = CParticipantManager::GetInstance()->FindUser(40);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetNickName(), QStringLiteral("Stranger"));
    EXPECT_EQ(CParticipantManager::GetInstance()->FindUser(41), nullptr) << "never the id the payload claims";
    EXPECT_EQ(m_dialog->m_Panels.m_pExchangeAreaDlg->Lines(0).back(), QStringLiteral("Stranger: hi all"));
}

TEST_F(MeetingChatWindowTest, FeedbackShowsInTheSendersRowAndOnlyForAKnownSender)
{
    ASSERT_NO_FATAL_FAILURE(Join(1001));
    Receive("ClientFunc_FeedBack", CallParameters({kBob, "ok"}));
    Receive("ClientFunc_FeedBack", CallParameters({77u, "ok"}));
    EXPECT_EQ(CParticipantManager::GetInstance()->FindUser(kBob)->GetFeedBack(), QStringLiteral("(ok)"));
    CMyListCtrl* list = m_dialog->m_Panels.m_pUserListDlg->List();
    const int row = list->FindItem(kBob, 0);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->GetItemData(row)->feedback, QStringLiteral("(ok)"));
    EXPECT_EQ(m_dialog->m_Panels.m_pUserListDlg->GetRowCount(), 2) << "an unknown sender gets no row";
}

// Asks through both entrances, the data area's signal and SendChatMessage, and follows the
// questions to the store and back. The blank one goes first: had it been sent, the first new row
// would not be "Why?".
TEST_F(MeetingChatWindowTest, QuestionsLandInTheStoreWithTheFlagOfTheAutomaticPush)
{
    // 1001 turns the automatic push off at join; 1002, of product type 1, keeps it.
    const struct
    {
        int meeting;
        const char* flag;
        bool pushedToEverybody;
    } cases[] = {{1001, "22", false}, {1002, "21", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meeting);
        ASSERT_NO_FATAL_FAILURE(Join(c.meeting));
        // meetingd stores a question only from a web session whose media
        // connection is in the meeting; the window's media client is a stand-in
        // here, so a real connection names the window's session.
        TestParticipant media(uint16_t(std::stoi(m_dialog->m_Session.m_Config.m_strMediaServerPort)),
                              std::to_string(c.meeting), "Ann");
        media.SetWebSession(CWebServiceClient::GetInstance()->SessionToken());
        ASSERT_TRUE(media.ConnectAndJoin());
        // Rows of earlier rounds stay in the store, so the checks below start at this index.
        const size_t before = Questions().size();
        m_dialog->m_Panels.m_pDataDlg->m_sigAskQuestion.Emit(std::string("  "));
        m_dialog->m_Panels.m_pDataDlg->m_sigAskQuestion.Emit(std::string("Why?"));
        AMFVariant typed = AMFVariant::MakeObject();
        typed["message"] = "And how?";
        typed["messageformat"] = "";
        // Type 1 sends the typed line down the question route; the check further down finds no
        // relayed chat call for it.
        typed["messagetype"] = 1;
        typed["toID"] = 0;
        m_dialog->SendChatMessage(typed);
        ASSERT_TRUE(WaitUntil([&] { return Questions().size() == before + 2; })) << "the questions never arrived";
        const std::vector<StoredQuestion> stored = Questions();
        for (size_t i = before; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].meeting, c.meeting);
            EXPECT_EQ(stored[i].name, "Ann");
            EXPECT_EQ(stored[i].flag, c.flag);
        }
        EXPECT_EQ(stored[before].message, "Why?") << "the empty question was not sent";
        EXPECT_EQ(stored[before + 1].message, "And how?");
        EXPECT_TRUE(TestMediaClient().ServerCalls("ServerFunc_CallClientFunc2").empty())
            << "a question never goes to the media server as a chat line";
        // The reply: pushed to everybody, or kept in the own questions page.
        if (c.pushedToEverybody) {
            // One push for each of the two questions, addressed to the same 0xFFFFFFFD as a public
            // line of product type 1.
            ASSERT_TRUE(WaitUntil([] { return TestMediaClient().ServerCalls("ServerFunc_CallClientFunc").size() == 2; }));
            for (const MediaCall& call : TestMediaClient().ServerCalls("ServerFunc_CallClientFunc")) {
                EXPECT_EQ(call.Parameters()[1u].AsString(), "ClientFunc_GetQuestInfo");
                EXPECT_EQ(call.Parameters()[2u].AsUInt(), 0xFFFFFFFDu);
            }
        } else {
            ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Panels.m_pDataDlg->Questions().MapSize() == 2; }));
            EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->Questions()[0u]["message"].AsString(), "Why?");
            // The signal carried only the text, so an id here shows that the entry comes from the
            // server's reply.
            EXPECT_NE(m_dialog->m_Panels.m_pDataDlg->Questions()[0u]["id"].AsString(), "");
        }
        m_dialog.reset();
        WaitUntilClientDelivered();
    }
}

TEST_F(MeetingChatWindowTest, QuestionInvokesReachTheDataAreaAndAreDroppedWithoutOne)
{
    AMFVariant question = AMFVariant::MakeObject();
    question["id"] = "5";
    question["message"] = "Why?";
    {
        // Before its panels exist the window drops them all.
        CMeetingMainDlg bare;
        for (const char* name : {"ClientFunc_GetQuestInfo", "ClientFunc_AnswerNewQuestion", "ClientFunc_VoiceResponse",
                                 "ClientFunc_AssignUser", "ClientFunc_PublishProblem", "ClientFunc_FeedBack",
                                 "ClientFunc_ReceiveText"}) {
            AMFVariant invoke = AMFVariant::MakeObject();
            // HandleServerInvoke is called directly, without sink or client thread, so the test
            // builds the wrapping that the client would otherwise supply.
            invoke["invoke"]["functionName"] = name;
            invoke["invoke"]["parameters"] = CallParameters({kBob, question});
            bare.HandleServerInvoke(invoke);
        }
        EXPECT_EQ(bare.m_Panels.m_pDataDlg, nullptr);
    }
    ASSERT_NO_FATAL_FAILURE(Join(1001));
    Receive("ClientFunc_GetQuestInfo", CallParameters({kBob, question}));
    ASSERT_EQ(m_dialog->m_Panels.m_pDataDlg->Questions().MapSize(), 1u);
    EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->Questions()[0u]["message"].AsString(), "Why?");
}

} // namespace
