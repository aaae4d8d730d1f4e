// The top bar on its own: its layout text, labels and images by state, the
// language menu, the chairman and tools menus' commands with the bus records
// they send (through the recording media client), the appliers, and the
// chairman's rights and web-base-count dialogs.

#include "CListCtrlEx.h"
#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRightsManagementDlg.h"
#include "CRightsManager.h"
#include "CSetWebBaseDlg.h"
#include "CTopDlg.h"
#include "LanguageTexts.h"
#include "SkinKit.h"
#include "TopBarLayout.h"
#include "TestMeetingCore.h"
#include "TopBarMenus.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace M = TopBarMenus;

// The local participant's id. Records that carry the sender, such as the web base count, are
// compared with it.
constexpr uint32_t kLocal = 7;

// Records what the bar raises.
struct SignalLog : CSignalReceiver {
    // One line per signal in the order of arrival, so a single comparison checks the order, the
    // number and the arguments of what was raised.
    std::vector<std::string> events;
    void RoomLocked(bool on) { events.push_back(std::string("locked ") + (on ? "1" : "0")); }
    // The two flags are written side by side: "sync 10" means on but not automatic.
    void Sync(bool on, bool automatic) { events.push_back("sync " + std::to_string(on) + std::to_string(automatic)); }
    void AutoSend(bool on) { events.push_back(std::string("autosend ") + (on ? "1" : "0")); }
    void Language(QString locale) { events.push_back("language " + locale.toStdString()); }
    void RollCall(int seconds) { events.push_back("rollcall " + std::to_string(seconds)); }
    void Mode(bool on) { events.push_back(std::string("mode ") + (on ? "1" : "0")); }
    void Notice(QString text) { events.push_back("notice " + text.toStdString()); }
    void SpeakRequest() { events.push_back("speak"); }
    void Follow(FollowCommand what, bool on)
    {
        events.push_back(std::string(what == FollowCommand::Layout ? "FollowLayout" : "FollowVideo") + (on ? " 1" : " 0"));
    }
};

// The calls made to one server function since the last ResetTestMediaClient. A test that needs an
// exact count after earlier traffic has to reset first.
std::vector<MediaCall> Bus(const char* function)
{
    return TestMediaClient().ServerCalls(function);
}

// The published or deleted item is the second parameter of the call. It is returned by value
// because callers pass an element of the temporary vector from Bus; a reference into it would
// dangle once the statement ends, while a const reference bound to this result keeps it alive.
AMFVariant Record(const MediaCall& call)
{
    return call.Parameters()[1u];
}

// The index in the result equals the position in the menu, which lets a test describe a removal by
// erasing the same index from an earlier list.
std::vector<int> Ids(const QMenu* menu)
{
    std::vector<int> ids;
    for (int position = 0; position < GetMenuItemCount(menu); ++position)
        ids.push_back(GetMenuItemID(menu, position));
    return ids;
}

// Gives each test a fresh bar over a test meeting, with a local participant who is not set up as
// chairman, and a log connected to the bar's signals. Commands are then checked in two places: the
// log for what the bar raises and Bus for what it sends.
class TopBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application has to exist before the first widget is built. The media client is
        // shared between tests, so calls left by an earlier one are dropped here.
        EnsureWindowTestApplication();
        ResetTestMediaClient();
        m_core.m_features.phoneCall = m_core.m_features.h323Call = true;
        // Both managers are process-wide instances, and other tests may have left participants or
        // changed rights in them.
        CParticipantManager::DestroyInstance();
        CRightsManager::DestroyInstance();
        auto local = std::make_unique<CParticipant>();
        local->SetLocal();
        CParticipantManager::GetInstance()->AddUser(std::move(local), true);
        CParticipantManager::GetInstance()->SetLocalUserID(kLocal);
        m_bar = std::make_unique<CTopDlg>(m_core);
        m_bar->Create(nullptr, false);
        m_bar->resize(1200, 30);
        // Connected after Create, so anything raised while the bar is being built does not appear
        // in the log, and tests can start from an empty one.
        m_bar->m_sigRoomLocked.Connect(&m_log, &SignalLog::RoomLocked);
        m_bar->m_sigSyncVideoMode.Connect(&m_log, &SignalLog::Sync);
        m_bar->m_sigAutoSendQuestions.Connect(&m_log, &SignalLog::AutoSend);
        m_bar->m_sigLanguage.Connect(&m_log, &SignalLog::Language);
        m_bar->m_sigRollCall.Connect(&m_log, &SignalLog::RollCall);
        m_bar->m_sigChairmanMode.Connect(&m_log, &SignalLog::Mode);
        m_bar->m_sigLocalNotice.Connect(&m_log, &SignalLog::Notice);
        m_bar->m_sigSpeakRequest.Connect(&m_log, &SignalLog::SpeakRequest);
        m_bar->m_sigFollow.Connect(&m_log, &SignalLog::Follow);
    }

    void TearDown() override
    {
        // The bar goes before the managers, so that its destruction does not run after theirs.
        m_bar.reset();
        CParticipantManager::DestroyInstance();
        CRightsManager::DestroyInstance();
    }

    // Reads the value the button is drawn from, such as "special.image" or "button.status", so the
    // look can be checked without comparing pixels.
    QString Item(int id, const char* item) const { return dsGetDrawItemValue(m_bar->GetDlgItem(id), QString::fromLatin1(item)); }
    QMenu* Chair() const { return m_bar->Menu(M::IDR_CHAIRMAN); }
    QMenu* Tools() const { return m_bar->Menu(M::IDR_TOOLS); }

    SignalLog m_log;
    // The meeting as the bar reads it: product type 0, every feature of the bar on.
    TestMeetingCore m_core;
    std::unique_ptr<CTopDlg> m_bar;
};

// Checks the layout text alone, without a widget. Each button has its own width from 11 to 20, so
// a number in the column row tells which button it belongs to, and a wrong order or a wrong
// omission shows in the text.
TEST(TopBarLayoutTest, RowsFollowFeaturesChairAndProductType)
{
    TopBarWidths w;
    w.tools = 11, w.layout = 12, w.chairman = 13, w.settings = 14, w.speak = 15, w.control = 16, w.language = 17;
    w.music = 18, w.live = 19, w.record = 20;
    struct Case {
        const char* name;
        // The values are, in order, video, audio, document list, background music and product
        // type.
        TopBarFeatures features;
        bool chairman;
        const char* columns;
        const char* cells;
    };
    // A button's width and its name must come and go together. Without audio, for example, 15
    // leaves the columns and SpeakBtn leaves the cells. ConfigBtn needs video or audio, LayoutBtn
    // needs video and the document list, and MusicBtn needs both the feature and the chair.
    // Product type 1 adds an empty cell under the X column, followed by the live and record
    // buttons.
    const Case cases[] = {
        {"video, audio and documents", {true, true, true, false, 0}, false, "zzz,11,12,13,14,15,16,17,X",
         "25,ToolsBtn,LayoutBtn,ChairFuncBtn,ConfigBtn,SpeakBtn,ControlBtn,LanguageBtn,"},
        {"audio off keeps the settings", {true, false, true, false, 0}, false, "zzz,11,12,13,14,16,17,X",
         "25,ToolsBtn,LayoutBtn,ChairFuncBtn,ConfigBtn,ControlBtn,LanguageBtn,"},
        {"no video: no layout, settings for audio", {false, true, true, false, 0}, false, "zzz,11,13,14,15,16,17,X",
         "25,ToolsBtn,ChairFuncBtn,ConfigBtn,SpeakBtn,ControlBtn,LanguageBtn,"},
        {"no video and no audio", {false, false, true, false, 0}, false, "zzz,11,13,16,17,X",
         "25,ToolsBtn,ChairFuncBtn,ControlBtn,LanguageBtn,"},
        {"no document list", {true, true, false, false, 0}, false, "zzz,11,13,14,15,16,17,X",
         "25,ToolsBtn,ChairFuncBtn,ConfigBtn,SpeakBtn,ControlBtn,LanguageBtn,"},
        {"music for a non-chairman", {true, true, true, true, 0}, false, "zzz,11,12,13,14,15,16,17,X",
         "25,ToolsBtn,LayoutBtn,ChairFuncBtn,ConfigBtn,SpeakBtn,ControlBtn,LanguageBtn,"},
        {"music for the chairman", {true, true, true, true, 0}, true, "zzz,11,12,13,14,15,16,17,18,X",
         "25,ToolsBtn,LayoutBtn,ChairFuncBtn,ConfigBtn,SpeakBtn,ControlBtn,LanguageBtn,MusicBtn,"},
        {"product type 1", {true, true, true, false, 1}, false, "zzz,11,12,13,14,15,16,17,X,19,20,25",
         "25,ToolsBtn,LayoutBtn,ChairFuncBtn,ConfigBtn,SpeakBtn,ControlBtn,LanguageBtn,,LiveBtn,RecordBtn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> rows = TopBarLayout::Rows(c.features, c.chairman, w);
        // The row count is asserted before the rows are indexed.
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], "EvaLayout, 2,2, 8, 8");
        EXPECT_EQ(rows[1], c.columns);
        EXPECT_EQ(rows[2], c.cells);
    }
}

TEST_F(TopBarTest, OnlyTheButtonsTheTextPlacesAreVisible)
{
    // Qt reports a child as visible only when its parent is shown, so without this call the first
    // group of checks would fail whatever the layout says.
    m_bar->show();
    m_bar->LayoutButtons();
    for (int id : {CTopDlg::IDC_TOOLS, CTopDlg::IDC_LAYOUT, CTopDlg::IDC_CHAIRMAN, CTopDlg::IDC_SPEAK})
        EXPECT_TRUE(m_bar->GetDlgItem(id)->isVisible()) << id;
    for (int id : {CTopDlg::IDC_TIME, CTopDlg::IDC_CLOSE_SYS, CTopDlg::IDC_LIVE, CTopDlg::IDC_RECORD, CTopDlg::IDC_MUSIC})
        EXPECT_FALSE(m_bar->GetDlgItem(id)->isVisible()) << id;

    // Music is a chairman's button: the chair re-lays the bar at once.
    m_core.m_features.backgroundMusic = true;
    // Changing the feature alone does not touch the bar. SetChairman lays it out again by itself,
    // so no LayoutButtons call is needed here, unlike after the product type below.
    m_bar->SetChairman(true);
    EXPECT_TRUE(m_bar->GetDlgItem(CTopDlg::IDC_MUSIC)->isVisible());
    m_bar->SetChairman(false);
    EXPECT_FALSE(m_bar->GetDlgItem(CTopDlg::IDC_MUSIC)->isVisible());

    m_core.m_nProductType = 1;
    m_bar->LayoutButtons();
    EXPECT_TRUE(m_bar->GetDlgItem(CTopDlg::IDC_LIVE)->isVisible());
    EXPECT_TRUE(m_bar->GetDlgItem(CTopDlg::IDC_RECORD)->isVisible());
    EXPECT_GT(m_bar->GetDlgItem(CTopDlg::IDC_LIVE)->x(), m_bar->GetDlgItem(CTopDlg::IDC_LANGUAGE)->x() + 100)
        << "after the stretching column";
}

// The two request buttons share one set of states: 1 is granted, 2 is waiting and 0 is idle.
// Granted and waiting are both drawn pressed, so the image and the label are what tell them apart.
TEST_F(TopBarTest, RequestButtonsShowTheirStateInImageLabelAndTip)
{
    struct Case {
        int state;
        const char* speakImage;
        QString speakLabel;
        QString tip;
        const char* controlImage;
        QString controlLabel;
        const char* status;
    };
    // State 0 comes last on purpose for what follows: the check with the unknown value 5 expects
    // the idle image to be still in place.
    const Case cases[] = {
        {1, "button.speaking", g_CBM_label_Stopspeak, g_TOOLTIP_Speaker_Allow, "button.Presenter_3", g_TBM_label_CancelSpeaker, "stardard.button.down"},
        {2, "button.speakpending", g_CBM_label_speakWaiting, g_TOOLTIP_Speaker_Pending, "button.Presenter_2", g_CBM_label_speakWaiting, "stardard.button.down"},
        {0, "button.applyspeak", g_CBM_label_speech, g_TOOLTIP_Speaker_Request, "button.Presenter_1", g_TBM_label_ApplySpeaker, "stardard.button.nor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        m_bar->SetSpeakState(c.state);
        m_bar->SetControlState(c.state);
        EXPECT_EQ(Item(CTopDlg::IDC_SPEAK, "special.image"), QString::fromLatin1(c.speakImage));
        EXPECT_EQ(Item(CTopDlg::IDC_SPEAK, "special.text"), c.speakLabel);
        EXPECT_EQ(Item(CTopDlg::IDC_SPEAK, "button.status"), QString::fromLatin1(c.status));
        EXPECT_EQ(m_bar->SpeakToolTip(), c.tip);
        EXPECT_EQ(Item(CTopDlg::IDC_CONTROL, "special.image"), QString::fromLatin1(c.controlImage));
        EXPECT_EQ(Item(CTopDlg::IDC_CONTROL, "special.text"), c.controlLabel);
        EXPECT_EQ(Item(CTopDlg::IDC_CONTROL, "button.status"), QString::fromLatin1(c.status));
    }
    // Another value is only stored; the look stays.
    m_bar->SetSpeakState(5);
    EXPECT_EQ(m_bar->SpeakState(), 5);
    EXPECT_EQ(Item(CTopDlg::IDC_SPEAK, "special.image"), QStringLiteral("button.applyspeak"));
}

// Live and record buttons have two text slots, a plain one and a red one. A change of state must
// fill one and empty the other, or two labels would show at once, so both slots are checked.
TEST_F(TopBarTest, LiveRecordAndMusicLabelsFollowTheirState)
{
    QMenu* live = m_bar->Menu(M::IDR_LIVE);
    struct LiveCase {
        int state;
        QString link, red, command;
    };
    // The button shows the state while the menu command shows the next action. In state 1 the red
    // text says that the meeting is live and the command offers to stop it; in state 2 the plain
    // text says paused and the command offers to restart.
    for (const LiveCase& c : {LiveCase{1, QString(), g_ULM_menu_Living, g_ULM_menu_StopLive},
                              LiveCase{2, g_BOTTOMDLG_btn_LivePause, QString(), g_ULM_menu_ReStartLive},
                              LiveCase{0, g_ULM_menu_StartLive, QString(), g_ULM_menu_StartLive}}) {
        SCOPED_TRACE(c.state);
        m_bar->SetLiveState(c.state);
        EXPECT_EQ(Item(CTopDlg::IDC_LIVE, "Link.text"), c.link);
        EXPECT_EQ(Item(CTopDlg::IDC_LIVE, "Red.Link.text"), c.red);
        EXPECT_EQ(FindMenuCommand(live, M::ID_LIVE)->text(), c.command);
    }

    QMenu* record = m_bar->Menu(M::IDR_RECORD);
    // The chair is enough for the server recording command. The local one depends on the recording
    // right, which has not been given here, so it stays grey.
    m_bar->SetChairman(true);
    m_bar->SetServerRecordState(1);
    EXPECT_EQ(Item(CTopDlg::IDC_RECORD, "Red.Link.text"), g_TBM_label_Recording);
    EXPECT_EQ(Item(CTopDlg::IDC_RECORD, "Link.text"), QString());
    EXPECT_EQ(FindMenuCommand(record, M::ID_RECORD_SERVER)->text(), g_ULM_menu_recordserver_stop);
    EXPECT_TRUE(IsMenuItemEnabled(record, M::ID_RECORD_SERVER));
    EXPECT_FALSE(IsMenuItemEnabled(record, M::ID_RECORD_LOCAL)) << "no recording right";
    // The server recording is switched off before the local one starts, which proves that either
    // of them alone turns the label red. The plain label returns when both are off.
    m_bar->SetServerRecordState(0);
    m_bar->SetLocalRecordState(true);
    EXPECT_EQ(Item(CTopDlg::IDC_RECORD, "Red.Link.text"), g_TBM_label_Recording);
    EXPECT_EQ(FindMenuCommand(record, M::ID_RECORD_LOCAL)->text(), g_ULM_menu_recordlocal_stop);
    m_bar->SetLocalRecordState(false);
    EXPECT_EQ(Item(CTopDlg::IDC_RECORD, "Link.text"), g_TBM_label_MeetingRecord);

    // A language switch while the music is off keeps the play label.
    m_bar->SetBackgroundMusicState(false);
    m_bar->ApplyLanguage();
    EXPECT_EQ(Item(CTopDlg::IDC_MUSIC, "special.text"), g_Top_label_StartPlayBK);
    m_bar->SetBackgroundMusicState(true);
    EXPECT_EQ(Item(CTopDlg::IDC_MUSIC, "special.text"), g_Top_label_StartStopBK);
}

// The bar raises the intent once until the state comes back and never
// publishes itself; what the window sends for it is MeetingRightsWindowTest's.
TEST_F(TopBarTest, SpeakButtonRaisesItsIntentOnceUntilTheStateComesBack)
{
    // The clicks are real mouse events, so a disabled button swallows them. That is how the second
    // press is kept from raising the intent again.
    m_bar->show();
    auto* speak = m_bar->GetControl<QAbstractButton>(CTopDlg::IDC_SPEAK);
    ASSERT_TRUE(speak->isEnabled());
    QTest::mouseClick(speak, Qt::LeftButton);
    QTest::mouseClick(speak, Qt::LeftButton);
    EXPECT_EQ(m_log.events, std::vector<std::string>{"speak"}) << "the second press finds the button disabled";
    EXPECT_FALSE(speak->isEnabled());

    // Any answer from the window has to enable the button again; here it is the waiting state, in
    // which the user may press once more.
    m_bar->SetSpeakState(2);
    ASSERT_TRUE(speak->isEnabled());
    QTest::mouseClick(speak, Qt::LeftButton);
    EXPECT_EQ(m_log.events, (std::vector<std::string>{"speak", "speak"})) << "waiting: the press asks the window again";
    // The signal is the bar's whole part in this. A publish or delete from here would come on top
    // of what the window sends.
    EXPECT_TRUE(Bus("Remote_PubMsg").empty());
    EXPECT_TRUE(Bus("Remote_DelMsg").empty());
}

// Picking a language is only a request: the bar raises the signal and leaves its own locale and
// menu mark alone until SetLocale tells it that the switch has happened.
TEST_F(TopBarTest, LanguageAndLayoutMenus)
{
    const QString current = m_bar->Locale();
    const int currentCommand = current == QLatin1String("zh_CN")   ? M::ID_LANGUAGE_CN
                               : current == QLatin1String("zh_TW") ? M::ID_LANGUAGE_TW
                                                                   : M::ID_LANGUAGE_EN;
    // Picks a language that differs from the current one whatever the test run started with:
    // Chinese when English is current, otherwise English.
    const int other = currentCommand == M::ID_LANGUAGE_EN ? M::ID_LANGUAGE_CN : M::ID_LANGUAGE_EN;
    m_bar->OnCommand(currentCommand);
    EXPECT_TRUE(m_log.events.empty()) << "the current language is no change";
    m_bar->OnCommand(other);
    ASSERT_EQ(m_log.events.size(), 1u);
    // Nothing switched yet: the mark stays on the language the texts are in.
    QMenu* language = m_bar->Menu(M::IDR_LANGUAGE);
    EXPECT_TRUE(IsMenuItemChecked(language, currentCommand));
    EXPECT_FALSE(IsMenuItemChecked(language, other));
    EXPECT_EQ(m_bar->Locale(), current);
    // The window's switch ran: the bar takes the locale, and the same choice is no change.
    m_bar->SetLocale(other == M::ID_LANGUAGE_CN ? QStringLiteral("zh_CN") : QStringLiteral("en_US"));
    // The locale now matches the choice, so the same command that raised a signal before raises
    // none, and the log stays at one entry.
    m_bar->OnCommand(other);
    ASSERT_EQ(m_log.events.size(), 1u);
    EXPECT_TRUE(IsMenuItemChecked(language, other));
    EXPECT_FALSE(IsMenuItemChecked(language, currentCommand));
    // The old language can be picked again.
    m_bar->OnCommand(currentCommand);
    EXPECT_EQ(m_log.events.size(), 2u);
    // The language names are the template's own in every language.
    EXPECT_EQ(FindMenuCommand(language, M::ID_LANGUAGE_EN)->text(), QStringLiteral("English"));

    QMenu* layout = m_bar->Menu(M::IDR_LAYOUT);
    // The layout items work as a group with the values 0 for data and 2 for video. The mark must
    // move both when the user picks an item and when the window sets the value.
    m_bar->OnCommand(M::ID_LAYOUT_VIDEO);
    EXPECT_EQ(m_bar->LayoutModeCheck(), 2);
    EXPECT_TRUE(IsMenuItemChecked(layout, M::ID_LAYOUT_VIDEO));
    m_bar->SetLayoutModeCheck(0);
    EXPECT_TRUE(IsMenuItemChecked(layout, M::ID_LAYOUT_DATA));
    EXPECT_FALSE(IsMenuItemChecked(layout, M::ID_LAYOUT_VIDEO));
    m_log.events.clear();
    // Unlike the layout modes this item is a toggle, so the same command raises on and then off.
    m_bar->OnCommand(M::ID_FOLLOW_VIDEO);
    m_bar->OnCommand(M::ID_FOLLOW_VIDEO);
    EXPECT_EQ(m_log.events, (std::vector<std::string>{"FollowVideo 1", "FollowVideo 0"}));
}

// Locking publishes an item and unlocking deletes it, so one of each is expected after two
// commands.
TEST_F(TopBarTest, LockingTogglesTheItemBothWays)
{
    m_bar->OnMenuCommand(M::ID_LOCK_ROOM);
    EXPECT_TRUE(IsMenuItemChecked(Chair(), M::ID_LOCK_ROOM));
    m_bar->OnMenuCommand(M::ID_LOCK_ROOM);
    EXPECT_FALSE(IsMenuItemChecked(Chair(), M::ID_LOCK_ROOM));
    EXPECT_FALSE(m_bar->LockRoomCheck());
    EXPECT_EQ(m_log.events, (std::vector<std::string>{"locked 1", "locked 0"}));
    ASSERT_EQ(Bus("Remote_PubMsg").size(), 1u);
    ASSERT_EQ(Bus("Remote_DelMsg").size(), 1u);
    // The delete must carry the same name, id and association as the publish, since the two have
    // to refer to one item.
    for (const AMFVariant& record : {Record(Bus("Remote_PubMsg")[0]), Record(Bus("Remote_DelMsg")[0])}) {
        EXPECT_EQ(record["name"].AsString(), "LockRoom");
        EXPECT_EQ(record["id"].AsString(), "LockRoom");
        EXPECT_EQ(record["associatedMsgID"].AsString(), "ChairmanChange");
        EXPECT_EQ(record["body"].AsInt(), 0);
    }
}

// Traces three presses. Automatic gives "sync 11"; manual then replaces it and gives "sync 10"
// without a separate off in between; manual again clears both marks and gives "sync 00".
TEST_F(TopBarTest, SynchronisedVideoItemsExcludeEachOther)
{
    m_bar->OnMenuCommand(M::ID_SYNC_AUTO);
    m_bar->OnMenuCommand(M::ID_SYNC_MANUAL);
    EXPECT_FALSE(IsMenuItemChecked(Chair(), M::ID_SYNC_AUTO));
    EXPECT_TRUE(IsMenuItemChecked(Chair(), M::ID_SYNC_MANUAL));
    m_bar->OnMenuCommand(M::ID_SYNC_MANUAL);
    EXPECT_FALSE(IsMenuItemChecked(Chair(), M::ID_SYNC_AUTO));
    EXPECT_FALSE(IsMenuItemChecked(Chair(), M::ID_SYNC_MANUAL));
    EXPECT_EQ(m_log.events, (std::vector<std::string>{"sync 11", "sync 10", "sync 00"}));

    struct Case {
        bool on, automatic, autoChecked, manualChecked;
    };
    // The last case has the mode off but the automatic flag still set. Off wins, so neither item
    // may be marked.
    for (const Case& c : {Case{true, true, true, false}, Case{true, false, false, true}, Case{false, true, false, false}}) {
        m_bar->SetSyncVideoChecks(c.on, c.automatic);
        EXPECT_EQ(IsMenuItemChecked(Chair(), M::ID_SYNC_AUTO), c.autoChecked);
        EXPECT_EQ(IsMenuItemChecked(Chair(), M::ID_SYNC_MANUAL), c.manualChecked);
    }
}

// Two ways of switching off are used on the bus. The question item publishes its new value, while
// the two web-user items delete what they published.
TEST_F(TopBarTest, QuestionAndLiveEndItemsGoOverTheBus)
{
    // Setting the mark from outside raises nothing and sends nothing: the log and the bus below
    // hold just the effect of the command.
    m_bar->SetAutoSendQuestionsCheck(true);
    m_bar->OnMenuCommand(M::ID_AUTO_SEND_QUESTIONS);
    EXPECT_EQ(m_log.events, std::vector<std::string>{"autosend 0"});
    ASSERT_EQ(Bus("Remote_PubMsg").size(), 1u) << "switching off publishes too";
    EXPECT_EQ(Record(Bus("Remote_PubMsg")[0])["name"].AsString(), "AutoSendProblemToActiveUser");
    // The type is checked as well as the value, so that a number 0 would not pass for false.
    EXPECT_EQ(Record(Bus("Remote_PubMsg")[0])["body"].Type(), VT_Bool);
    EXPECT_FALSE(Record(Bus("Remote_PubMsg")[0])["body"].AsBool());
    EXPECT_TRUE(Bus("Remote_DelMsg").empty());

    // Without this reset the publish from the question item would satisfy the first check that the
    // list is not empty.
    ResetTestMediaClient();
    for (auto [command, name] : {std::pair{M::ID_SHOW_WEB_USER_LIST, "ShowUserList"},
                                 std::pair{M::ID_SHOW_WEB_USER_COUNT, "ShowMeetingPeopleCount"}}) {
        SCOPED_TRACE(name);
        m_bar->OnMenuCommand(command);
        m_bar->OnMenuCommand(command);
        ASSERT_FALSE(Bus("Remote_PubMsg").empty());
        ASSERT_FALSE(Bus("Remote_DelMsg").empty());
        // The calls of both commands pile up in one list because there is no reset inside the
        // loop, so the last entry is the one that belongs to the current command.
        const AMFVariant& published = Record(Bus("Remote_PubMsg").back());
        EXPECT_EQ(published["name"].AsString(), name);
        EXPECT_EQ(published["id"].AsString(), name) << "an empty id is the name";
        EXPECT_EQ(published["body"].AsUInt(), kLocal);
        EXPECT_EQ(Record(Bus("Remote_DelMsg").back())["name"].AsString(), name);
    }
    // Each command ran twice, on and then off, so both marks must be clear again.
    EXPECT_FALSE(m_bar->WebUserListCheck());
    EXPECT_FALSE(m_bar->WebPeopleCountCheck());
}

TEST_F(TopBarTest, ChairmanMenuOpensFromTheStoredStatesAndModesAreRadioItems)
{
    m_bar->OnMenuCommand(M::ID_CHAIRMAN_MODE);
    EXPECT_TRUE(IsMenuItemChecked(Chair(), M::ID_CHAIRMAN_MODE));
    m_bar->OnMenuCommand(M::ID_FREE_MODE);
    EXPECT_FALSE(IsMenuItemChecked(Chair(), M::ID_CHAIRMAN_MODE));
    EXPECT_TRUE(IsMenuItemChecked(Chair(), M::ID_FREE_MODE));
    EXPECT_EQ(m_log.events, (std::vector<std::string>{"mode 1", "mode 0"}));

    // A non-chairman's button opens the apply-chairman menu; pick its one item away.
    m_bar->show();
    QMenu* shown = nullptr;
    // Opening the menu blocks until it is closed. The timer is queued beforehand and fires inside
    // the menu's own event loop, where it notes which menu is open and closes it; otherwise the
    // test would wait there for a user.
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (shown)
            shown->close();
    });
    m_bar->OnChairmanButton();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Ids(shown), std::vector<int>{M::ID_APPLY_CHAIRMAN});

    m_bar->SetChairman(true);
    // These are set in the meeting and not through SetSyncVideoChecks, which shows that the bar
    // reads them when the menu is opened. The lock mark, in contrast, is the bar's own.
    m_core.m_bSyncVideoMode = true;
    m_core.m_bSyncVideoAuto = false;
    m_bar->SetLockRoomCheck(true);
    // Cleared so that the pointer from the first menu cannot pass for the second.
    shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (shown)
            shown->close();
    });
    m_bar->OnChairmanButton();
    // The chairman gets the full menu, where an attendee got the one-item menu above.
    ASSERT_EQ(shown, Chair());
    EXPECT_TRUE(IsMenuItemChecked(Chair(), M::ID_LOCK_ROOM));
    EXPECT_TRUE(IsMenuItemChecked(Chair(), M::ID_SYNC_MANUAL));
    // Left from the free mode command at the start of this test; opening the menu must not lose
    // it.
    EXPECT_TRUE(IsMenuItemChecked(Chair(), M::ID_FREE_MODE));
}

// An item is enabled when two conditions meet: a dialog has been connected to its command, and the
// right for it, where there is one, has been given. The test takes them one at a time.
TEST_F(TopBarTest, CommandsOfDialogsBuiltElsewhereStayGreyUntilConnected)
{
    // The rights come first, without dialogs. The items must stay grey, because a command with
    // nothing behind it would do nothing.
    m_bar->EnableWordCastItem(true);
    m_bar->EnableBroadcastItem(true);
    m_bar->EnablePrizeItem(true);
    for (int command : {M::ID_WORD_BROADCAST, M::ID_SYSTEM_BROADCAST, M::ID_PRIZE, M::ID_ROLL_CALL, M::ID_USER_STATUS,
                        M::ID_MEDIA_SHARE})
        EXPECT_FALSE(IsMenuItemEnabled(m_bar->Menu(command == M::ID_ROLL_CALL || command == M::ID_USER_STATUS
                                                       ? M::IDR_CHAIRMAN
                                                       : M::IDR_TOOLS),
                                       command))
            << command;

    int runs = 0;
    // The dialog reports OK through its result and the chosen value through its argument. On the
    // second run it sets 30 again but returns false, so the value must be ignored.
    m_bar->SetCommandDialog(M::ID_ROLL_CALL, [&](int& seconds) {
        ++runs;
        seconds = 30;
        return runs == 1; // OK the first time, cancelled the second
    });
    m_bar->SetCommandDialog(M::ID_SYSTEM_BROADCAST, [](int&) { return true; });
    EXPECT_TRUE(IsMenuItemEnabled(Chair(), M::ID_ROLL_CALL));
    EXPECT_TRUE(IsMenuItemEnabled(Tools(), M::ID_SYSTEM_BROADCAST));
    m_bar->EnableBroadcastItem(false);
    EXPECT_FALSE(IsMenuItemEnabled(Tools(), M::ID_SYSTEM_BROADCAST)) << "the right still counts";

    // Three commands leave two log entries, since the cancelled roll call raises nothing. The
    // broadcast item is grey by now, but calling OnMenuCommand directly does not go through the
    // menu, so its notice is still expected.
    m_bar->OnMenuCommand(M::ID_ROLL_CALL);
    m_bar->OnMenuCommand(M::ID_ROLL_CALL);
    m_bar->OnMenuCommand(M::ID_SYSTEM_BROADCAST);
    EXPECT_EQ(m_log.events, (std::vector<std::string>{"rollcall 30", "notice " + g_Allert_SysBroadEvent.toStdString()}));
}

// The right decides whether the recording item is enabled, and the local recording state decides
// its text. Both are changed here in turn.
TEST_F(TopBarTest, ToolsMenuFollowsRightsAndRecordingState)
{
    m_bar->SetRecordRight(true);
    EXPECT_TRUE(IsMenuItemEnabled(Tools(), M::ID_TOOLS_RECORD));
    EXPECT_EQ(FindMenuCommand(Tools(), M::ID_TOOLS_RECORD)->text(), g_ULM_menu_record_start);
    m_bar->SetLocalRecordState(true);
    EXPECT_EQ(FindMenuCommand(Tools(), M::ID_TOOLS_RECORD)->text(), g_ULM_menu_record_stop);
    // The right is withdrawn while the local recording state is still on, and the item must turn
    // grey all the same.
    m_bar->SetRecordRight(false);
    EXPECT_FALSE(IsMenuItemEnabled(Tools(), M::ID_TOOLS_RECORD));

    m_bar->OnVideoCycleStarted();
    EXPECT_EQ(FindMenuCommand(Tools(), M::ID_VIDEO_CYCLE)->text(), g_TbM_label_StopVideoCycle);
    m_bar->OnVideoCycleStopped();
    EXPECT_EQ(FindMenuCommand(Tools(), M::ID_VIDEO_CYCLE)->text(), g_TbM_label_VideoCycle);

    m_bar->OnMenuCommand(M::ID_TOP_MOST);
    EXPECT_TRUE(m_bar->TopMost());
    EXPECT_TRUE(IsMenuItemChecked(Tools(), M::ID_TOP_MOST));
}

// Items are removed from live menus, so the appliers have to stand being run again. If a removal
// went by position alone, the second run would take out whatever item had moved up into the gap.
TEST_F(TopBarTest, AppliersRemoveTheirItemsOnceAndNothingElse)
{
    m_core.m_nProductType = 1;
    // Taken before any applier has run. Both passes are compared with this same list, less one
    // entry.
    const std::vector<int> before = Ids(Chair());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        m_bar->ApplyMediaShareFeature();
        m_bar->ApplyRecordFeature();
        m_bar->ApplyVideoCycleFeature();
        m_bar->ApplyInviteFeature();
        m_bar->ApplySyncVideoFeature();
        m_bar->ApplyPhoneCallFeature();
        m_bar->ApplyH323Feature();
        m_bar->ApplyProductType();
        // The synchronised-video submenu (position 2) is gone, everything below moved up once.
        std::vector<int> expected = before;
        expected.erase(expected.begin() + M::kSyncVideoPosition);
        EXPECT_EQ(Ids(Chair()), expected);
        // The lock item, which the appliers must keep, is looked up by command as well, so a
        // correct number of items with the wrong one gone is noticed.
        EXPECT_NE(FindMenuCommand(Chair(), M::ID_LOCK_ROOM), nullptr);
        EXPECT_EQ(FindMenuCommand(Chair(), M::ID_SYNC_AUTO), nullptr);
        // What remains of the tools menu under product type 1, in menu order. The recording and
        // video cycle items are gone, while the prize item, which type 0 drops, is kept.
        EXPECT_EQ(Ids(Tools()), (std::vector<int>{M::ID_TOP_MOST, M::ID_EDIT_NICKNAME, M::ID_MEDIA_SHARE, M::ID_PRIZE,
                                                  M::ID_SYSTEM_BROADCAST, M::ID_WORD_BROADCAST}));
        EXPECT_EQ(GetMenuItemCount(m_bar->Menu(M::IDR_LAYOUT)), 6) << "following the organiser stays in type 1";
    }
    // Marking removed items has no effect and no crash.
    m_bar->SetSyncVideoChecks(true, true);
    m_bar->SetRecordRight(true);
}

// Here the items go because their features are off, with the product type left at 0. In the test
// above the synchronised video items went with type 1; here they must survive.
TEST_F(TopBarTest, FeatureFlagsRemoveTheirItems)
{
    m_core.m_features.invite = m_core.m_features.phoneCall = m_core.m_features.h323Call = false;
    m_core.m_features.mediaShare = false;
    m_core.m_features.record = false;
    m_core.m_features.videoCycle = false;
    m_bar->ApplyMediaShareFeature();
    m_bar->ApplyRecordFeature();
    m_bar->ApplyVideoCycleFeature();
    m_bar->ApplyInviteFeature();
    m_bar->ApplySyncVideoFeature(); // video on, product type 0: stays
    m_bar->ApplyPhoneCallFeature();
    m_bar->ApplyH323Feature();
    // The command decides which of the two menus is searched, because a lookup in the wrong menu
    // would find nothing and pass for the wrong reason.
    for (int command : {M::ID_INVITE, M::ID_PHONE_CALL, M::ID_H323_CALL, M::ID_MEDIA_SHARE, M::ID_TOOLS_RECORD,
                        M::ID_VIDEO_CYCLE})
        EXPECT_EQ(FindMenuCommand(m_bar->Menu(command == M::ID_MEDIA_SHARE || command == M::ID_TOOLS_RECORD ||
                                                      command == M::ID_VIDEO_CYCLE
                                                  ? M::IDR_TOOLS
                                                  : M::IDR_CHAIRMAN),
                                  command),
                  nullptr)
            << command;
    EXPECT_NE(FindMenuCommand(Chair(), M::ID_SYNC_AUTO), nullptr);
}

// Type 0 keeps just the three layout modes in the layout menu and loses the prize, web base and
// question items. The dual screen item depends on the number of monitors instead.
TEST_F(TopBarTest, ProductTypeZeroDropsTheOrganiserAndLiveItems)
{
    struct Case {
        int monitors;
        bool dualScreen;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.monitors);
        // A new bar for each case, because a removed item does not come back: the dual screen item
        // lost with one monitor would be missing with two as well.
        auto bar = std::make_unique<CTopDlg>(m_core);
        bar->Create(nullptr, false);
        // Set after Create, so the count has to be read when the product type is applied.
        m_core.m_nMonitorCount = c.monitors;
        // Applied twice to show that the second run removes nothing more.
        bar->ApplyProductType();
        bar->ApplyProductType();
        EXPECT_EQ(Ids(bar->Menu(M::IDR_LAYOUT)),
                  (std::vector<int>{M::ID_LAYOUT_DATA, M::ID_LAYOUT_SYNTHETIC, M::ID_LAYOUT_VIDEO}));
        EXPECT_EQ(FindMenuCommand(bar->Menu(M::IDR_TOOLS), M::ID_PRIZE), nullptr);
        EXPECT_EQ(FindMenuCommand(bar->Menu(M::IDR_TOOLS), M::ID_DUAL_SCREEN) != nullptr, c.dualScreen);
        EXPECT_EQ(FindMenuCommand(bar->Menu(M::IDR_CHAIRMAN), M::ID_SET_WEB_BASE), nullptr);
        EXPECT_EQ(FindMenuCommand(bar->Menu(M::IDR_CHAIRMAN), M::ID_AUTO_SEND_QUESTIONS), nullptr);
        EXPECT_NE(FindMenuCommand(bar->Menu(M::IDR_CHAIRMAN), M::ID_SYNC_AUTO), nullptr);
    }
}

// The digest is 16 bytes written as two hex digits each, which gives the 32 characters checked
// below.
TEST(TopBarHashTest, PasswordDigestIsLowerCaseHexOfTheUtf8Text)
{
    struct Case {
        QString text;
        const char* digest;
    };
    for (const Case& c : {Case{QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
                          Case{QString(), "d41d8cd98f00b204e9800998ecf8427e"},
                          Case{QStringLiteral("chair123"), nullptr}}) {
        const std::string digest = CTopDlg::HashPassword(c.text);
        ASSERT_EQ(digest.size(), 32u);
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
        if (c.digest)
            EXPECT_EQ(digest, c.digest);
    }
    // Non-ASCII text is hashed as UTF-8.
    EXPECT_EQ(CTopDlg::HashPassword(QString::fromUtf8("\xc3\xa9")), "66053eb2c90d699bcdc05f5a61f08a93");
}

// The rights window: only a local chairman's click changes and sends a right.
TEST_F(TopBarTest, RightsDialogTakesEffectOnlyForTheChairman)
{
    // A missing local participant is treated like an attendee: the click has no effect on the
    // right, sends nothing and closes the window.
    struct Case {
        const char* name;
        bool localExists;
        bool chairman;
        bool effect;
    };
    for (const Case& c : {Case{"attendee", true, false, false}, Case{"no local participant", false, false, false},
                          Case{"chairman", true, true, true}}) {
        SCOPED_TRACE(c.name);
        ResetTestMediaClient();
        // The managers are rebuilt for each case, so a right switched on in one case cannot leak
        // into the next.
        CRightsManager::DestroyInstance();
        CParticipantManager::DestroyInstance();
        if (c.localExists) {
            auto local = std::make_unique<CParticipant>();
            // User type 1 makes the participant chairman, and this is set before the dialog is
            // built.
            local->SetUserType(c.chairman ? 1 : 0);
            CParticipantManager::GetInstance()->AddUser(std::move(local), true);
            CParticipantManager::GetInstance()->SetLocalUserID(kLocal);
        }
        CRightsManagementDlg dialog(m_core);
        dialog.Create(nullptr, false);
        dialog.show();
        CListCtrlEx* list = dialog.List();
        ASSERT_EQ(list->rowCount(), static_cast<int>(CRightsManager::GetInstance()->Entries().size()));
        int row = 0;
        // The row is found by its key, so the test does not depend on the order in which the
        // rights are listed.
        while (dialog.RowKey(row) != "AllowRecord")
            ++row;
        ASSERT_TRUE(list->IsCellEnabled(row, 2)) << "the attendee cell of the recording right is changeable";
        QRect cell;
        ASSERT_TRUE(list->GetCellRect(row, 2, cell));
        // The click has to hit the check box and not merely the cell. The event goes to the
        // viewport because that is the widget which receives a list's mouse events in Qt.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CListCtrlEx::CheckBoxRect(cell).center());
        const RightEntry* entry = CRightsManager::GetInstance()->Find("AllowRecord");
        EXPECT_EQ(entry->value["bGuestAllow"].AsBool(), c.effect);
        // The change of the stored right and the message on the bus have to go together; either
        // one without the other would leave the participants with different rights.
        EXPECT_EQ(Bus("Remote_PubMsg").size(), c.effect ? 1u : 0u);
        EXPECT_EQ(dialog.isVisible(), c.effect) << "anybody else's click closes the window";
        if (c.effect) {
            const AMFVariant& record = Record(Bus("Remote_PubMsg")[0]);
            EXPECT_EQ(record["name"].AsString(), "AllowRecord");
            EXPECT_EQ(record["id"].AsString(), "AllowRecord");
            // The record carries the whole right and not just the clicked cell: the attendee value
            // has become 1 and the neighbouring one is still 0.
            EXPECT_EQ(record["body"]["bGuestAllow"].AsInt(), 1);
            EXPECT_EQ(record["body"]["bAuditAllow"].AsInt(), 0);
        }
    }
}

// The count travels as the text that was typed. That keeps an empty field apart from "0", which a
// number could not do.
TEST_F(TopBarTest, WebBaseCountIsSentAsTypedDigits)
{
    struct Case {
        const char* typed;
        const char* sent;
    };
    // An empty field is still confirmed and sent as an empty text. In "12a3" the field refuses the
    // letter, so the keys that remain give "123".
    for (const Case& c : {Case{"0", "0"}, Case{"", ""}, Case{"12a3", "123"}}) {
        SCOPED_TRACE(c.typed);
        ResetTestMediaClient();
        CSetWebBaseDlg dialog(m_core);
        // DoModal does not return until the dialog is closed, so the typing and the OK click are
        // queued first and run inside its event loop.
        QTimer::singleShot(0, [&] {
            auto* edit = dialog.GetControl<QLineEdit>(CSetWebBaseDlg::IDC_COUNT);
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            dialog.GetControl<QAbstractButton>(CSetWebBaseDlg::IDC_OK)->click();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        ASSERT_EQ(Bus("Remote_PubMsg").size(), 1u);
        const AMFVariant& record = Record(Bus("Remote_PubMsg")[0]);
        EXPECT_EQ(record["name"].AsString(), "SetWebBaseCount");
        EXPECT_EQ(record["associatedUserID"].AsUInt(), kLocal);
        // The type is asserted first, so that a number which merely reads as the same text does
        // not pass.
        ASSERT_EQ(record["body"].Type(), VT_String);
        EXPECT_EQ(record["body"].AsString(), c.sent);
    }
}

} // namespace
