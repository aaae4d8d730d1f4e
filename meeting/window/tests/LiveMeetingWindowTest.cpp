// The live meeting, the server's recording, the follow modes, the full-screen
// video panel and the language switch in the meeting window, against
// meetingd's web service and the recording media client.

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CWebServiceClient.h"
#include "CVideoPanelDlg.h"
#include "LanguageLoader.h"
#include "LanguageTexts.h"
#include "MenuTemplate.h"
#include "TestParticipant.h"
#include "TopBarMenus.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

namespace M = TopBarMenus;

// Drives a real meeting window and checks what it sends, stores and shows. Commands enter through
// the top bar, its signals or the window itself, and messages from the server are posted through
// the recording media client. Results are read from that client's recorded calls, the session's
// fields and the texts and marks on the bars. The fixture connects the window and then clears the
// recorded calls, so a test starts with none. Most tests take the chair just by setting the
// session's chairman ID; the one that checks meetingd's database needs a second, real connection.
constexpr uint32_t kOwn = 11;
// The other participant who holds the chair when a test needs the window to be an attendee.
constexpr uint32_t kChair = 20;

// The same record serves for the participants present at the start and for a newcomer sent with
// ClientFunc_UserIn.
AMFVariant Peer(uint32_t id, const char* name)
{
    AMFVariant peer = AMFVariant::MakeObject();
    peer["m_MeetBuddyID"] = id;
    peer["m_NickName"] = name;
    peer["m_EnablePresence"] = true;
    peer["m_VideoStatus"] = 1;
    return peer;
}

// The name doubles as the id, so an item published and one deleted under the same name refer to
// the same entry. The association defaults to ChairmanChange, as for the follow items; LayoutMode
// passes FollowLayout instead.
AMFVariant BusItem(const char* name, uint32_t sender, const AMFVariant& body, const char* associated = "ChairmanChange")
{
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = name;
    item["id"] = name;
    item["toID"] = 0;
    item["senderID"] = sender;
    item["associatedMsgID"] = associated;
    item["body"] = body;
    return item;
}

// The records the window sent through that server function, in order.
std::vector<AMFVariant> Sent(const char* function)
{
    std::vector<AMFVariant> items;
    // The record is the parameter at index 1; the one at index 0 is left out.
    for (const MediaCall& call : TestMediaClient().ServerCalls(function))
        items.push_back(call.Parameters()[1u]);
    return items;
}

// Operations are compared as whole strings. Server functions carry the prefix "Call ", as in "Call
// Remote_PushMsgs", while camera operations such as "UnpublishVideo" stand alone.
size_t Count(const std::string& operation)
{
    const std::vector<std::string> operations = TestMediaClient().Operations();
    return static_cast<size_t>(std::count(operations.begin(), operations.end(), operation));
}

// Reads the language file itself instead of the loaded global texts, so the expected wording of a
// locale is available whatever language the window is in.
QString TextOf(const QString& locale, const char* key)
{
    return ReadLanguageText(QStringLiteral("MeetingDlg"), QLatin1String(key),
                            LanguageProgramFolder() + LanguageFileForLocale(locale));
}

// Each visible text inside the window (buttons, labels, tabs, group titles),
// with the widget that shows it, for a message.
struct ShownText
{
    // Class name and object name of the widget, so a failure message says where the text was
    // found.
    QString where;
    QString text;
};

std::vector<ShownText> VisibleTexts(const QWidget& window)
{
    std::vector<ShownText> texts;
    // Blank texts are dropped here, so the callers compare only wording that a user could read.
    const auto add = [&texts](const QWidget* widget, const QString& text) {
        if (!text.trimmed().isEmpty())
            texts.push_back({QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName(), text});
    };
    // The search covers all descendants, and a widget inside a hidden parent is not visible
    // either. Texts on a tab page that is not in front are therefore missing, which is why the row
    // pages are collected separately.
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(widget, button->text());
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            add(widget, label->text());
        else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            add(widget, group->title());
        else if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(widget, tabs->tabText(i));
        else if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
            // A list's rows and its column headers.
            for (int row = 0; row < table->rowCount(); ++row)
                for (int column = 0; column < table->columnCount(); ++column)
                    if (const QTableWidgetItem* item = table->item(row, column))
                        add(widget, item->text());
            // Header texts count only while the horizontal header is visible; the condition is
            // part of the loop, so a hidden header ends it at once.
            for (int column = 0; column < table->columnCount() && table->horizontalHeader()->isVisible(); ++column)
                if (const QTableWidgetItem* header = table->horizontalHeaderItem(column))
                    add(widget, header->text());
        }
    }
    return texts;
}

// The visible texts with each data-area page that holds rows in front in turn.
std::vector<ShownText> VisibleTextsOfRowPages(CMeetingMainDlg& window)
{
    std::vector<ShownText> texts;
    CDataDlg& area = *window.m_Panels.m_pDataDlg;
    // The page in front is remembered because the loop changes it, and it is put back before
    // returning.
    const int front = area.CurrentTab();
    for (DataPage slot : {DataPage::Vote, DataPage::FileTransfer}) {
        const int tab = area.FindTab(area.Page(slot));
        // A page without a tab in the data area is skipped, so the result may hold fewer pages
        // than the loop names.
        if (tab < 0)
            continue;
        area.ShowTabPage(tab);
        // The whole window is read for each page, so texts outside the data area appear more than
        // once in the result. The callers only look for matches, so the repeats do no harm.
        const std::vector<ShownText> shown = VisibleTexts(window);
        texts.insert(texts.end(), shown.begin(), shown.end());
    }
    area.ShowTabPage(front);
    return texts;
}

// A shown text that is still in the old language: an English table text that
// the new language words otherwise, whole or as the label in front of a value
// ("Elapsed: 00:12:34").
bool InOldLanguage(const ShownText& shown, const QStringList& englishOnly)
{
    const QString& text = shown.text;
    return std::any_of(englishOnly.begin(), englishOnly.end(), [&](const QString& english) {
        // Only an entry ending in a space or a colon may match as a prefix. "Sender:" would match
        // "Sender: Bob", but "Vote" does not match "Vote 3", since a plain word at the start of a
        // longer text proves nothing.
        const bool isLabel = english.endsWith(QLatin1Char(' ')) || english.endsWith(QLatin1Char(':'));
        return text == english || (isLabel && text.startsWith(english));
    });
}

// Gives each test a connected window, two other participants and the live product type. Product
// type, language texts and monitor data are global, so whatever a test changes must be put back
// for the next one.
class LiveMeetingWindowTest : public MeetingdSuiteTest
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp makes gtest skip the test body, so the tests can use
        // m_dialog without checking it.
        ASSERT_TRUE(PrepareMeeting());
        SetNoMeetingExtras();
        m_dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitForConnect());
        // Besides the own user there are Bob, 12, and Chair, 20, so the chair can pass between two
        // participants who are both known.
        ASSERT_TRUE(ReceivePresence(kOwn, {Peer(12, "Bob"), Peer(kChair, "Chair")}));
        // Meeting 1001's properties said product type 0; these tests are about the live product.
        theApp.m_nProductType = 1;
        // Done last, so the calls made while connecting do not show up in a test's counts.
        TestMediaClient().ClearCalls();
    }

    void TearDown() override
    {
        // The window goes first, then the deliveries still under way are waited for, and only then
        // does the product type change back. The next test thus starts without leftovers of this
        // one.
        m_dialog.reset();
        WaitUntilClientDelivered();
        theApp.m_nProductType = 0;
    }

    void Post(const char* function, const AMFVariant& parameter)
    {
        // Waits until the client has delivered the message, so the caller can check its effect on
        // the next line.
        TestMediaClient().PostInvoke(function, CallParameters({parameter}));
        ASSERT_TRUE(WaitUntilClientDelivered());
    }

    // Changes the window's own view only: nothing is sent, and meetingd does not learn of it.
    void TakeChair() { m_dialog->m_Session.m_nChairmanID = kOwn; }

    // meetingd takes the chairman's web calls only from the session whose media
    // connection its roster holds as chairman. The window's media client is a
    // stand-in here, so a real connection under the window's web session takes
    // the chair: the chair password through that session, then the self-claim.
    void TakeChairOnMeetingd()
    {
        // Answers a message box should one appear; the check further down requires that none did.
        MessageBoxRecorder boxes(IDOK);
        QString password = QStringLiteral("chair123");
        m_dialog->RequestChairman(password);
        // A granted password makes the window claim the chair through its media client.
        const auto claimed = [] { return !TestMediaClient().ServerCalls("Remote_PubMsgMulti").empty(); };
        ASSERT_TRUE(WaitUntil(claimed)) << "the chair password was refused";
        ASSERT_TRUE(boxes.Boxes().isEmpty());
        // The claim went to the recording client, so no answer from the server will name the new
        // chairman. The window's session is told directly.
        TakeChair();
        const auto port = static_cast<uint16_t>(std::stoi(m_dialog->m_Session.m_Config.m_strMediaServerPort));
        m_chairConnection = std::make_unique<TestParticipant>(port, "1001", "Ann");
        // The session token has to be set before joining, so that the connection belongs to the
        // window's web session when meetingd enters it in its roster.
        m_chairConnection->SetWebSession(CWebServiceClient::GetInstance()->SessionToken());
        ASSERT_TRUE(m_chairConnection->ConnectAndJoin());
        AMFVariant info = AMFVariant::MakeObject();
        info["m_MeetBuddyID"] = m_chairConnection->Id();
        info["m_NickName"] = "Ann";
        // This claim stands on its own, so it replaces BusItem's default association, and it names
        // the claiming connection as sender and as associated user.
        AMFVariant item = BusItem("ChairmanChange", m_chairConnection->Id(), info, "");
        item["toID"] = 0xFFFFFFFFu;
        item["associatedUserID"] = m_chairConnection->Id();
        ASSERT_TRUE(m_chairConnection->Call("Remote_PubMsg", CallParameters({item})));
        RtmpCommand kept;
        // Getting the message back from the server is the proof that the claim was accepted. Going
        // on earlier could let a web call arrive before meetingd knows its chairman.
        ASSERT_TRUE(m_chairConnection->WaitFor("Remote_PubMsg", kept)) << "the claim was not kept";
        // The password request left a claim among the recorded calls; clearing it lets the test
        // count from zero.
        TestMediaClient().ClearCalls();
    }

    // Held by the fixture so that the connection outlives the helper: meetingd checks its roster
    // again when the chairman's web calls come in.
    std::unique_ptr<TestParticipant> m_chairConnection;

    // Counts rows directly in meetingd's database. A database that cannot be opened or a failed
    // query gives 0, the same as an empty table, so the caller compares against an earlier count.
    int TimeDates(int timeType) const
    {
        int count = 0;
        {
            // The inner block makes the query and the database handle go out of scope before
            // removeDatabase, because Qt requires that nothing still uses a connection when it is
            // removed. Removing it also frees the name for the next call.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("live-time-dates"));
            db.setDatabaseName(Meetingd().DatabasePath());
            if (db.open()) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("SELECT COUNT(*) FROM time_dates WHERE timetype = ?"));
                query.addBindValue(timeType);
                if (query.exec() && query.next())
                    count = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("live-time-dates"));
        return count;
    }

    std::unique_ptr<CMeetingMainDlg> m_dialog;
};

TEST_F(LiveMeetingWindowTest, ChairmansLiveCommandAnnouncesEachTransition)
{
    // An assertion failing inside the helper only returns from the helper. This wrapper stops the
    // test as well, so it does not go on without the chair.
    ASSERT_NO_FATAL_FAILURE(TakeChairOnMeetingd());
    struct Case
    {
        const char* what;
        int published;
        size_t pushes;       // "Remote_PushMsgs" so far
        int startsReported;  // AddTimeDate with time type 0 so far
    };
    // The rows build on each other: the state goes 0, 1, 2, 1, and the counts are running totals.
    // The pause adds no push, so the total stays 1 and reaches 2 on resuming, while the start is
    // reported just once.
    const Case cases[] = {
        {"not live starts", 1, 1, 1},
        {"live pauses", 2, 1, 1},
        {"paused resumes", 1, 2, 1},
    };
    // Rows may exist already, so the checks use the increase over this count.
    const int before = TimeDates(0);
    for (const Case& c : cases) {
        m_dialog->m_Panels.m_pTopDlg->OnCommand(M::ID_LIVE);
        // The calls are not cleared between rows, so the newest item is the last one.
        const std::vector<AMFVariant> items = Sent("Remote_PubMsg");
        ASSERT_FALSE(items.empty()) << c.what;
        EXPECT_EQ(items.back()["name"].AsString(), "StartLiveMeeting") << c.what;
        EXPECT_EQ(items.back()["body"].AsInt(), c.published) << c.what;
        EXPECT_EQ(Count("Call Remote_PushMsgs"), c.pushes) << c.what;
        EXPECT_EQ(m_dialog->m_Session.m_nLiveMeetingState, c.published) << c.what;
        EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->LiveState(), c.published) << c.what;
        EXPECT_EQ(m_dialog->m_Panels.m_pBottomDlg->GetDlgItem(CBottomDlg::IDC_LIVE_STATUS)->property("text").toString(),
                  c.published == 1 ? g_BOTTOMDLG_btn_Living : g_BOTTOMDLG_btn_LivePause)
            << c.what;
        // The report goes through the web service to the database and may arrive after the command
        // returns, hence the wait.
        EXPECT_TRUE(WaitUntil([&] { return TimeDates(0) == before + c.startsReported; })) << c.what;
    }
}

TEST_F(LiveMeetingWindowTest, AttendeesAndDeclinedCommandsSendNothing)
{
    m_dialog->m_Session.m_nChairmanID = kChair;
    // The recorder is in place before the attendee's commands, so the single text expected below
    // also shows that none of them raised a question.
    MessageBoxRecorder boxes(IDNO);
    // Emitting the signals goes straight to the window's handlers, so the refusal is tested there
    // and not in the top bar's menu handling.
    m_dialog->m_Panels.m_pTopDlg->m_sigLive.Emit(0);
    m_dialog->m_Panels.m_pTopDlg->m_sigServerRecord.Emit();
    m_dialog->m_Panels.m_pTopDlg->m_sigFollow.Emit(FollowCommand::Layout, true);
    m_dialog->m_Panels.m_pTopDlg->m_sigFollow.Emit(FollowCommand::Video, true);
    EXPECT_TRUE(TestMediaClient().Calls().empty());
    EXPECT_EQ(m_dialog->m_Session.m_nLiveMeetingState, 0);
    EXPECT_FALSE(m_dialog->m_Session.m_bFollowLayout);
    EXPECT_FALSE(m_dialog->m_Panels.m_pTopDlg->FollowLayoutCheck()) << "the attendee's mark goes back";

    // The chairman who declines to stop keeps the recording running.
    TakeChair();
    // With the recording state at 1 the same command means stop, which asks first; the recorder
    // answers no.
    m_dialog->m_Session.m_nRecordingState = 1;
    m_dialog->m_Panels.m_pTopDlg->m_sigServerRecord.Emit();
    EXPECT_EQ(boxes.Texts(), QStringList{g_Alert_EndRecord});
    EXPECT_TRUE(TestMediaClient().Calls().empty());
    EXPECT_EQ(m_dialog->m_Session.m_nRecordingState, 1);
}

TEST_F(LiveMeetingWindowTest, ServerRecordingStartsAndStopsOnConfirmation)
{
    TakeChair();
    m_dialog->m_Panels.m_pTopDlg->OnCommand(M::ID_RECORD_SERVER);
    // The bus item is published before the recording is started. Comparing the whole list also
    // rules out other calls.
    EXPECT_EQ(TestMediaClient().Operations(),
              (std::vector<std::string>{"Call Remote_PubMsg", "Call Remote_StartRecord"}));
    EXPECT_EQ(Sent("Remote_PubMsg").at(0)["name"].AsString(), "StartRecording");
    EXPECT_EQ(Sent("Remote_PubMsg").at(0)["body"].AsInt(), 1);
    EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->ServerRecordState(), 1);

    TestMediaClient().ClearCalls();
    // The second command is a stop and needs a yes. It removes the item first and then stops the
    // recording, in the same order as the start.
    MessageBoxRecorder boxes(IDYES);
    m_dialog->m_Panels.m_pTopDlg->OnCommand(M::ID_RECORD_SERVER);
    EXPECT_EQ(TestMediaClient().Operations(), (std::vector<std::string>{"Call Remote_DelMsg", "Call Remote_StopRecord"}));
    EXPECT_EQ(Sent("Remote_DelMsg").at(0)["name"].AsString(), "StartRecording");
    EXPECT_EQ(Sent("Remote_StopRecord").at(0).AsInt(), 0);
    EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->ServerRecordState(), 0);
    EXPECT_EQ(m_dialog->m_Session.m_nRecordingState, 0);
}

TEST_F(LiveMeetingWindowTest, TheLiveChairmanWhoLeavesEndsTheRecordingAndTheLiveMeeting)
{
    TakeChair();
    m_dialog->m_Session.m_nRecordingState = 1;
    // The session and the top bar each keep a recording state, so both are set to make the window
    // look as it does while recording.
    m_dialog->m_Panels.m_pTopDlg->SetServerRecordState(1);
    m_dialog->m_Session.m_nLiveMeetingState = 1;
    m_dialog->LeaveConfirmed();
    EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->ServerRecordState(), 0);
    EXPECT_EQ(m_dialog->m_Session.m_nRecordingState, 0);
    // The recording ends first, then the live meeting, and the connection closes last, since the
    // calls before it still need it open.
    const std::vector<std::string> expected = {"Call Remote_DelMsg", "Call Remote_StopRecord", "Call Remote_DelMsg", "Close"};
    EXPECT_EQ(TestMediaClient().Operations(), expected);
    const std::vector<AMFVariant> deleted = Sent("Remote_DelMsg");
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0]["name"].AsString(), "StartRecording");
    EXPECT_EQ(deleted[1]["name"].AsString(), "StartLiveMeeting");
}

TEST_F(LiveMeetingWindowTest, FollowCommandsPublishTheModeWithTheItemAndStopTheOwnCameras)
{
    TakeChair();
    // A known mode, so that the body of the second item below can be traced back to the session.
    m_dialog->m_Session.m_nLayoutMode = 2;
    m_dialog->m_Panels.m_pTopDlg->OnCommand(M::ID_FOLLOW_LAYOUT);
    const std::vector<AMFVariant> batches = Sent("Remote_PubMsgMulti");
    ASSERT_EQ(batches.size(), 1u);
    const AMFVariant& batch = batches[0];
    // Both items travel in one call, the follow item first. The mode is associated with
    // FollowLayout, not with the chair, which ties it to the following.
    ASSERT_EQ(batch.MapSize(), 2u);
    EXPECT_EQ(batch[0u]["name"].AsString(), "FollowLayout");
    EXPECT_EQ(batch[0u]["associatedMsgID"].AsString(), "ChairmanChange");
    EXPECT_EQ(batch[1u]["name"].AsString(), "LayoutMode");
    EXPECT_EQ(batch[1u]["body"].AsInt(), 2) << "late joiners get the current mode with it";
    EXPECT_EQ(batch[1u]["associatedMsgID"].AsString(), "FollowLayout");
    EXPECT_TRUE(m_dialog->m_Session.m_bFollowLayout);
    // The same command switches following off again. Only FollowLayout is deleted; no separate
    // deletion is sent for the mode.
    m_dialog->m_Panels.m_pTopDlg->OnCommand(M::ID_FOLLOW_LAYOUT);
    ASSERT_EQ(Sent("Remote_DelMsg").size(), 1u);
    EXPECT_EQ(Sent("Remote_DelMsg")[0]["name"].AsString(), "FollowLayout");
    EXPECT_FALSE(m_dialog->m_Session.m_bFollowLayout);

    // Without a camera list camera 0 still stops publishing.
    const QString savedTexts[] = {g_BOTTOMDLG_static_SetVideoFollowChairman, g_BOTTOMDLG_static_CancelVideoFollowChairman,
                                  g_strOthersFollowYourVideo, g_strOthersStopFollowingYourVideo};
    // Four distinct texts make sure that the status checks can tell the chairman's wording from
    // the attendee's, whatever the loaded language holds.
    g_BOTTOMDLG_static_SetVideoFollowChairman = QStringLiteral("follows the chairman");
    g_BOTTOMDLG_static_CancelVideoFollowChairman = QStringLiteral("no longer follows the chairman");
    g_strOthersFollowYourVideo = QStringLiteral("others follow you");
    g_strOthersStopFollowingYourVideo = QStringLiteral("others no longer follow you");
    TestMediaClient().ClearCalls();
    m_dialog->m_Panels.m_pTopDlg->OnCommand(M::ID_FOLLOW_VIDEO);
    EXPECT_EQ(Count("UnpublishVideo"), 1u);
    ASSERT_EQ(Sent("Remote_PubMsg").size(), 1u);
    EXPECT_EQ(Sent("Remote_PubMsg")[0]["name"].AsString(), "FollowVideo");
    // The chairman is the one followed; his bar says so.
    EXPECT_EQ(m_dialog->m_Panels.m_pBottomDlg->StatusText(), g_strOthersFollowYourVideo);
    // Ending it restarts nothing.
    TestMediaClient().ClearCalls();
    m_dialog->m_Panels.m_pTopDlg->OnCommand(M::ID_FOLLOW_VIDEO);
    // The complete list is compared, so a camera started again by ending the follow mode would
    // fail here.
    EXPECT_EQ(TestMediaClient().Operations(), std::vector<std::string>{"Call Remote_DelMsg"});
    EXPECT_EQ(m_dialog->m_Panels.m_pBottomDlg->StatusText(), g_strOthersStopFollowingYourVideo);
    g_BOTTOMDLG_static_SetVideoFollowChairman = savedTexts[0];
    g_BOTTOMDLG_static_CancelVideoFollowChairman = savedTexts[1];
    g_strOthersFollowYourVideo = savedTexts[2];
    g_strOthersStopFollowingYourVideo = savedTexts[3];
}

TEST_F(LiveMeetingWindowTest, AChairmanLeavingUnlocksOnlyALockedRoom)
{
    const QString saved = g_CF_meetingStatus_open;
    g_CF_meetingStatus_open = QStringLiteral("room-unlocked-notice");
    // The notice goes to the chat area as a local line.
    const auto told = [this] {
        for (const QTextEdit* pane : m_dialog->m_Panels.m_pExchangeAreaDlg->findChildren<QTextEdit*>())
            if (pane->toPlainText().contains(QStringLiteral("room-unlocked-notice")))
                return true;
        return false;
    };
    struct Case
    {
        const char* what;
        bool locked;
    };
    // The order matters: the quiet case comes first because the notice of the locked case remains
    // in the chat area and would make told() true from then on.
    const Case cases[] = {{"a room never locked stays quiet", false}, {"a locked room opens and says so", true}};
    for (const Case& c : cases) {
        // The chair is filled and then vacated with 0, so that both rows go through a chairman
        // leaving.
        m_dialog->m_Session.OnChairmanChange(kChair);
        if (c.locked)
            m_dialog->SetLockRoom(true);
        m_dialog->m_Session.OnChairmanChange(0);
        EXPECT_FALSE(m_dialog->m_Session.m_bRoomLocked) << c.what;
        EXPECT_FALSE(m_dialog->m_Panels.m_pTopDlg->LockRoomCheck()) << c.what;
        EXPECT_EQ(told(), c.locked) << c.what;
    }
    g_CF_meetingStatus_open = saved;
}

TEST_F(LiveMeetingWindowTest, ReceivedFollowItemsActOnlyInTheLiveProduct)
{
    m_dialog->m_Session.m_nChairmanID = kChair;
    QWidget* layoutButton = m_dialog->m_Panels.m_pTopDlg->GetDlgItem(CTopDlg::IDC_LAYOUT);
    struct Case
    {
        const char* what;
        int productType;
        bool follows;
    };
    const Case cases[] = {{"the meeting product ignores them", 0, false}, {"the live product follows", 1, true}};
    // A row ends by deleting both items, so the second row starts with nothing followed and the
    // layout button enabled.
    for (const Case& c : cases) {
        theApp.m_nProductType = c.productType;
        TestMediaClient().ClearCalls();
        Post("Remote_PubMsg", BusItem("FollowLayout", kChair, AMFVariant(0)));
        Post("Remote_PubMsg", BusItem("FollowVideo", kChair, AMFVariant(true)));
        EXPECT_EQ(m_dialog->m_Session.m_bFollowLayout, c.follows) << c.what;
        EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->FollowLayoutCheck(), c.follows) << c.what;
        EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->FollowVideoCheck(), c.follows) << c.what;
        EXPECT_EQ(layoutButton->isEnabled(), !c.follows) << c.what << ": only the chairman may change the layout";
        // The calls were cleared at the start of the row, so one stop of the own camera is
        // expected while following and none in the meeting product.
        EXPECT_EQ(Count("UnpublishVideo"), c.follows ? 1u : 0u) << c.what;
        Post("Remote_DelMsg", BusItem("FollowLayout", kChair, AMFVariant(false)));
        Post("Remote_DelMsg", BusItem("FollowVideo", kChair, AMFVariant(false)));
        EXPECT_FALSE(m_dialog->m_Session.m_bFollowLayout) << c.what;
        EXPECT_FALSE(m_dialog->m_Panels.m_pTopDlg->FollowVideoCheck()) << c.what;
        EXPECT_TRUE(layoutButton->isEnabled()) << c.what;
    }
    // A participant out of the chair cannot make the others follow.
    theApp.m_nProductType = 1;
    // The sender is 12 while the chair is held by 20. The product type is already right, so the
    // sender is what makes the window ignore the item.
    Post("Remote_PubMsg", BusItem("FollowLayout", 12, AMFVariant(0)));
    EXPECT_FALSE(m_dialog->m_Session.m_bFollowLayout);
}

TEST_F(LiveMeetingWindowTest, LateJoinerFollowsFromTheReplayUntilTheChairChangesHands)
{
    m_dialog->m_Session.m_nChairmanID = kChair;
    // The replay is a map keyed by item name, and the numbers in seq put the follow item before
    // the mode that is associated with it.
    AMFVariant follow = BusItem("FollowLayout", kChair, AMFVariant(0));
    follow["seq"] = 1u;
    AMFVariant mode = BusItem("LayoutMode", kChair, AMFVariant(2), "FollowLayout");
    mode["seq"] = 2u;
    AMFVariant video = BusItem("FollowVideo", kChair, AMFVariant(true));
    video["seq"] = 3u;
    AMFVariant replay = AMFVariant::MakeObject();
    replay["FollowLayout"] = follow;
    replay["LayoutMode"] = mode;
    replay["FollowVideo"] = video;
    Post("Remote_MsgList", replay);
    EXPECT_TRUE(m_dialog->m_Session.m_bFollowLayout);
    EXPECT_TRUE(m_dialog->m_Session.m_bFollowVideo);
    EXPECT_EQ(m_dialog->m_Session.m_nLayoutMode, 2);
    EXPECT_TRUE(m_dialog->m_Panels.m_pTopDlg->FollowLayoutCheck());
    EXPECT_TRUE(m_dialog->m_Panels.m_pTopDlg->FollowVideoCheck());
    EXPECT_FALSE(m_dialog->m_Panels.m_pTopDlg->GetDlgItem(CTopDlg::IDC_LAYOUT)->isEnabled());

    // The chair goes from one participant to another: nobody follows the one who left it.
    m_dialog->m_Session.OnChairmanChange(12);
    EXPECT_FALSE(m_dialog->m_Session.m_bFollowLayout);
    EXPECT_FALSE(m_dialog->m_Session.m_bFollowVideo);
    EXPECT_FALSE(m_dialog->m_Panels.m_pTopDlg->FollowLayoutCheck());
    EXPECT_FALSE(m_dialog->m_Panels.m_pTopDlg->FollowVideoCheck());
    EXPECT_TRUE(m_dialog->m_Panels.m_pTopDlg->GetDlgItem(CTopDlg::IDC_LAYOUT)->isEnabled());
}

TEST_F(LiveMeetingWindowTest, LayoutChoiceReachesTheOthersOnlyWhileTheyFollow)
{
    struct Case
    {
        const char* what;
        int productType;
        int chairmanMode;
        bool followLayout;
        bool chairman;
        int mode;
        const char* associated; // null: nothing published
    };
    // In product type 0 the choice is published when chairman control is on; in product type 1 it
    // depends on followLayout, and chairman control has no say, as the fifth row shows. The
    // association names the reason, ChairmanMode or FollowLayout. Every row starts from mode 1, so
    // choosing 1 again is no change and publishes nothing.
    const Case cases[] = {
        {"the same mode again", 0, 1, false, true, 1, nullptr},
        {"under chairman control", 0, 1, false, true, 2, "ChairmanMode"},
        {"without chairman control", 0, 0, false, true, 2, nullptr},
        {"live product while followed", 1, 0, true, true, 0, "FollowLayout"},
        {"live product not followed", 1, 1, false, true, 0, nullptr},
        {"not the chairman", 0, 1, false, false, 2, nullptr},
    };
    for (const Case& c : cases) {
        theApp.m_nProductType = c.productType;
        MeetingSession& session = m_dialog->m_Session;
        session.m_nChairmanID = c.chairman ? kOwn : kChair;
        session.m_nChairmanMode = c.chairmanMode;
        session.m_bFollowLayout = c.followLayout;
        session.m_nLayoutMode = 1;
        TestMediaClient().ClearCalls();
        m_dialog->OnLayoutModeCommand(c.mode);
        // The own window takes the chosen mode in every row, also for an attendee; only the
        // publishing differs.
        EXPECT_EQ(session.m_nLayoutMode, c.mode) << c.what;
        const std::vector<AMFVariant> items = Sent("Remote_PubMsg");
        // Stops the test on a wrong count, so the index below is valid.
        ASSERT_EQ(items.size(), c.associated ? 1u : 0u) << c.what;
        if (c.associated) {
            EXPECT_EQ(items[0]["name"].AsString(), "LayoutMode") << c.what;
            EXPECT_EQ(items[0]["associatedMsgID"].AsString(), c.associated) << c.what;
        }
    }
}

TEST_F(LiveMeetingWindowTest, LanguageSwitchRelabelsTheBarsButNotTheCaption)
{
    // The language files the program finds beside it, here the tree's.
    qputenv("TESSALY_DATA_DIR", qgetenv("TESSALY_SOURCE_DIR") + "/data");
    // Kept to show that the caption survives the switch unchanged.
    const QString caption = m_dialog->windowTitle();
    QMenu* layout = m_dialog->m_Panels.m_pTopDlg->Menu(M::IDR_LAYOUT);
    // Fetches the actions anew on each call, so the check holds whether the switch renames the
    // entries or rebuilds the menu.
    const auto kickOutShown = [&](const QString& text) {
        const QList<QAction*> actions = m_dialog->m_Panels.m_pUserListDlg->ContextMenu()->actions();
        return std::any_of(actions.begin(), actions.end(), [&](QAction* action) { return action->text() == text; });
    };
    m_dialog->m_Panels.m_pTopDlg->OnCommand(M::ID_LANGUAGE_CN);
    const QString chinese = TextOf(QStringLiteral("zh_CN"), "TBM_label_modeName_video");
    // Without this guard a missing language file would make the expected text empty, and the
    // comparison could pass on two empty strings.
    ASSERT_FALSE(chinese.isEmpty());
    EXPECT_EQ(FindMenuCommand(layout, M::ID_LAYOUT_VIDEO)->text(), chinese);
    EXPECT_TRUE(kickOutShown(TextOf(QStringLiteral("zh_CN"), "ULM_menu_tickOut")));
    EXPECT_EQ(m_dialog->windowTitle(), caption);
    EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->Locale(), QStringLiteral("zh_CN"));
    EXPECT_TRUE(IsMenuItemChecked(m_dialog->m_Panels.m_pTopDlg->Menu(M::IDR_LANGUAGE), M::ID_LANGUAGE_CN));

    // A locale without a file: every text empty, every step still runs.
    m_dialog->m_Panels.m_pTopDlg->m_sigLanguage.Emit(QStringLiteral("xx_XX"));
    EXPECT_TRUE(g_TBM_label_modeName_video.isEmpty());
    EXPECT_TRUE(FindMenuCommand(layout, M::ID_LAYOUT_VIDEO)->text().isEmpty());
    EXPECT_TRUE(kickOutShown(QString()));

    // Switching back shows that the window recovers from the empty texts, and leaves the global
    // texts in English for the tests that follow.
    m_dialog->m_Panels.m_pTopDlg->OnCommand(M::ID_LANGUAGE_EN);
    EXPECT_EQ(FindMenuCommand(layout, M::ID_LAYOUT_VIDEO)->text(), TextOf(QStringLiteral("en_US"), "TBM_label_modeName_video"));
    EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->Locale(), QStringLiteral("en_US"));
}

TEST_F(LiveMeetingWindowTest, LanguageSwitchLeavesNoVisibleTextInTheOldLanguage)
{
    qputenv("TESSALY_DATA_DIR", qgetenv("TESSALY_SOURCE_DIR") + "/data");
    // States that put texts on the bars: connected, the clock running, live.
    m_dialog->m_Panels.m_pBottomDlg->SetStatusText(g_Caption_MeetingDlg_LoginResult);
    ASSERT_TRUE(WaitUntil([&] {
        return !m_dialog->m_Panels.m_pBottomDlg->GetDlgItem(CBottomDlg::IDC_START_TIME)->property("text").toString().isEmpty();
    }, 5000)) << "the meeting clock shows nothing";
    TakeChair();
    m_dialog->m_Panels.m_pTopDlg->OnCommand(M::ID_LIVE);
    // Collects the English texts whose Chinese wording differs. A text that reads the same in both
    // languages would be reported as left over even after a proper switch, so it is excluded, as
    // are blank ones.
    QStringList englishOnly;
    for (const LanguageKey& key : kLanguageKeys) {
        const QString english = TextOf(QStringLiteral("en_US"), key.key);
        if (!english.trimmed().isEmpty() && english != TextOf(QStringLiteral("zh_CN"), key.key))
            englishOnly << english;
    }
    ASSERT_FALSE(englishOnly.isEmpty());
    // Pages with rows: a vote of each state and a shared file.
    CDataDlg& area = *m_dialog->m_Panels.m_pDataDlg;
    AMFVariant votes = AMFVariant::MakeArray();
    // Gives votes 41, 42 and 43 with states 1, 2 and 3. Type and must-answer alternate as 1, 0, 1,
    // so both values of each occur in the rows.
    for (int status : {1, 2, 3}) {
        AMFVariant vote = AMFVariant::MakeObject();
        vote["voteid"] = std::to_string(40 + status);
        vote["title"] = "Lunch";
        vote["status"] = status;
        vote["type"] = status % 2;
        vote["ismustanswer"] = status % 2;
        vote["expiretime"] = "5";
        vote["isresultshow"] = "1";
        votes.PushToArray(vote);
    }
    area.SetVoteGrid(votes);
    AMFVariant file = AMFVariant::MakeObject();
    file["m_FileID"] = 7;
    file["m_FileName"] = "agenda.pdf";
    file["m_Sender"] = "Bob";
    file["m_FileUrl"] = "/upload/1001/agenda.pdf";
    file["m_FileSize"] = 2048;
    area.AddFileToList(file);
    // Proves that the search works before the switch; otherwise an empty result afterwards would
    // say nothing.
    const std::vector<ShownText> before = VisibleTexts(*m_dialog);
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), [&](const ShownText& t) { return InOldLanguage(t, englishOnly); }))
        << "the check finds nothing even in English";
    const std::vector<ShownText> rowsBefore = VisibleTextsOfRowPages(*m_dialog);
    // These three stand for texts found in the rows, and they must be exactly present. This
    // confirms that the vote and file pages were really opened and filled before the switch is
    // judged.
    for (const QString& english : {g_BSM_label_ballotNotStart, g_Vote_sign, g_fileTransfer_file_del.trimmed()})
        ASSERT_TRUE(std::any_of(rowsBefore.begin(), rowsBefore.end(), [&](const ShownText& t) { return t.text == english; }))
            << "the row pages do not show " << english.toStdString();

    m_dialog->m_Panels.m_pTopDlg->OnCommand(M::ID_LANGUAGE_CN);
    QStringList left;
    std::vector<ShownText> after = VisibleTexts(*m_dialog);
    const std::vector<ShownText> rowsAfter = VisibleTextsOfRowPages(*m_dialog);
    // The plain view and the row pages are checked together, so a leftover in either is listed
    // with its widget.
    after.insert(after.end(), rowsAfter.begin(), rowsAfter.end());
    for (const ShownText& shown : after)
        if (InOldLanguage(shown, englishOnly))
            left << shown.where + QStringLiteral(": ") + shown.text;
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
    // The language texts are global, so English is restored for later tests.
    m_dialog->m_Panels.m_pTopDlg->OnCommand(M::ID_LANGUAGE_EN);
}

TEST_F(LiveMeetingWindowTest, NewcomerWatchesTheOwnCamerasEverybodyWatches)
{
    AMFVariant watched = AMFVariant::MakeObject();
    watched["userID"] = kOwn;
    watched["videoID"] = 0;
    AMFVariant other = AMFVariant::MakeObject();
    other["userID"] = 12u;
    other["videoID"] = 0;
    // The list holds the own camera 0 and a camera of participant 12. Only the own one can be
    // started here, which is why a single publish is expected.
    m_dialog->m_Session.m_SyncWatchList = {watched, other};
    Post("ClientFunc_UserIn", Peer(30, "Cy"));
    EXPECT_EQ(Count("PublishVideo"), 1u) << "the first watcher starts the camera";
    Post("ClientFunc_UserIn", Peer(31, "Di"));
    // The calls are not cleared in between, so a total that is still 1 means the second newcomer
    // started nothing.
    EXPECT_EQ(Count("PublishVideo"), 1u) << "it runs already";
    const CParticipant* own = CParticipantManager::GetInstance()->FindUser(kOwn);
    ASSERT_NE(own, nullptr);
    // Both newcomers, 30 and 31, count as watchers although the camera was started once.
    EXPECT_EQ(own->GetVideoWatcherCount(0), 2);
}

TEST_F(LiveMeetingWindowTest, FullScreenPanelGoesToTheOtherMonitorAndComesBackInPlace)
{
    const auto savedMonitors = theApp.m_rcMonitors;
    const int savedCount = theApp.m_nMonitorCount;
    CVideoPanelDlg* panel = m_dialog->m_Panels.m_pVideoPanelDlg.get();
    // The place to which the panel must return after each round.
    const QRect inWindow = panel->geometry();
    const QRect primary(0, 0, 1280, 1024);
    struct Case
    {
        const char* what;
        std::vector<QRect> monitors;
        QRect target;
    };
    const QRect second(1280, 0, 1280, 1024);
    const Case cases[] = {
        {"two monitors: the other one", {primary, second}, second},
        {"one monitor: that one", {primary}, primary},
    };
    for (const Case& c : cases) {
        theApp.m_nMonitorCount = static_cast<int>(c.monitors.size());
        // Overwrites just the first entries. In the second row the second monitor's rectangle is
        // still in the array, and the count of 1 is what rules it out.
        std::copy(c.monitors.begin(), c.monitors.end(), theApp.m_rcMonitors.begin());
        // Puts the window on the primary monitor, so the other one is the second where there are
        // two.
        m_dialog->move(100, 100);
        m_dialog->m_Panels.m_pTopDlg->m_sigDualScreen.Emit(true);
        EXPECT_TRUE(theApp.m_bFullScreen) << c.what;
        // In full screen the panel is a top-level window, so its geometry is in screen coordinates
        // and can be compared with the monitor's rectangle.
        EXPECT_TRUE(panel->isWindow()) << c.what;
        EXPECT_TRUE(panel->isVisible()) << c.what;
        EXPECT_EQ(panel->geometry(), c.target) << c.what;
        m_dialog->m_Panels.m_pTopDlg->m_sigDualScreen.Emit(false);
        EXPECT_FALSE(theApp.m_bFullScreen) << c.what;
        // Back in the window the panel needs its parent again; its geometry is then relative to
        // the window, as it was when saved.
        EXPECT_EQ(panel->parentWidget(), m_dialog.get()) << c.what;
        EXPECT_EQ(panel->geometry(), inWindow) << c.what;
    }
    // The monitor data belongs to the application object and outlives this window, so it is put
    // back.
    theApp.m_rcMonitors = savedMonitors;
    theApp.m_nMonitorCount = savedCount;
}

} // namespace
