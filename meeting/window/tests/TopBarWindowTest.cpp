// The top bar inside the meeting window with the recording media client: its
// signals reach the window's handlers, and the chairman's roll call and
// synchronised video go out as the bus items they should.

#include "CMeetingApp.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingMainDlg.h"
#include "LanguageTexts.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "DisplayController.h"
#include "TopBarMenus.h"
#include "CSignal.h"
#include "MenuTemplate.h"
#include "WindowTestSupport.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test drives a real meeting window whose media client only records what is sent. SetUp
// connects the window, seats kAnn and kBob and makes kAnn the chairman. A test then raises a
// signal of the bar or runs one of its commands, and checks the session fields, the timers, the
// menu items and the bus items that Items() picks out of the recorded calls.
class TopBarWindowTest : public MeetingdSuiteTest
{
protected:
    static constexpr uint32_t kAnn = 7;
    static constexpr uint32_t kBob = 8;

    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body but not TearDown, which copes
        // with a dialog that was never made.
        ASSERT_TRUE(PrepareMeeting());
        m_dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitForConnect());
        SeatParticipants(*m_dialog, kAnn, {kBob});
        m_dialog->m_Session.OnChairmanChange(kAnn);
        // Connecting and seating may send calls of their own. Dropping the record as the last step
        // means a test counts only what it caused itself.
        ResetTestMediaClient();
    }

    void TearDown() override
    {
        // The window is destroyed before the wait, so nothing is delivered to a half-closed test.
        m_dialog.reset();
        WaitUntilClientDelivered();
    }

    // Picks the bus items of one name out of the calls to one server function. The item is the
    // parameter at index 1. Filtering by name keeps other items sent by the same step out of the
    // counts.
    static std::vector<AMFVariant> Items(const char* function, const std::string& name)
    {
        std::vector<AMFVariant> items;
        for (const MediaCall& call : TestMediaClient().ServerCalls(function))
            if (call.Parameters()[1u]["name"].AsString() == name)
                items.push_back(call.Parameters()[1u]);
        return items;
    }

    std::unique_ptr<CMeetingMainDlg> m_dialog;
};

TEST_F(TopBarWindowTest, RollCallClearsTheAnswersAndRunsItsTimer)
{
    CParticipantManager* table = CParticipantManager::GetInstance();
    // Every answer is set first, so the false values checked below can only come from the start of
    // the roll call.
    for (CParticipant* user : table->GetUsers())
        user->SetRollCallAnswered(true);
    // The bar's signal reaches the window.
    m_dialog->m_Panels.m_pTopDlg->m_sigRollCall.Emit(30);
    for (CParticipant* user : table->GetUsers())
        EXPECT_FALSE(user->GetRollCallAnswered()) << user->GetMeetBuddyID();
    const std::vector<AMFVariant> items = Items("Remote_PubMsg", "NamedMeetingUser");
    ASSERT_EQ(items.size(), 1u);
    // The reply time given to the signal, 30, travels as the body of the item.
    EXPECT_EQ(items[0]["body"].AsInt(), 30);
    EXPECT_EQ(items[0]["associatedUserID"].AsUInt(), kAnn);
    EXPECT_TRUE(m_dialog->IsTimerRunning(MeetingTimers::TIMER_ROLL_CALL));

    // A reply time the timer cannot hold starts nothing.
    m_dialog->KillTimer(MeetingTimers::TIMER_ROLL_CALL);
    // The timer was stopped just before, because the accepted roll call had left it running. 0 and
    // -5 are no waiting time, and 3000000 seconds make 3000000000 ms, more than the 2147483647 of
    // a signed 32-bit interval.
    for (int seconds : {0, -5, 3000000})
        m_dialog->StartRollCall(seconds);
    // The record was not reset, so the one item is still that of the 30 second roll call.
    EXPECT_EQ(Items("Remote_PubMsg", "NamedMeetingUser").size(), 1u);
    EXPECT_FALSE(m_dialog->IsTimerRunning(MeetingTimers::TIMER_ROLL_CALL));
}

TEST_F(TopBarWindowTest, SynchronisedVideoModesFromTheChairmanMenu)
{
    CTopDlg& top = *m_dialog->m_Panels.m_pTopDlg;
    QMenu* tools = top.Menu(TopBarMenus::IDR_TOOLS);
    // One switch of the mode with what it must leave behind: the global flag, the state of the
    // rotation command and the one bus item.
    struct Step {
        const char* name;
        bool on, automatic;
        bool cycleEnabled;
        const char* function; // published or deleted
    };
    // Manual while the rotation runs, automatic, off.
    const Step steps[] = {
        {"manual", true, false, false, "Remote_PubMsg"},
        {"automatic", true, true, true, "Remote_PubMsg"},
        {"off", false, false, true, "Remote_DelMsg"},
    };
    // Set directly so that the first step, manual, has a running rotation to stop. The steps
    // therefore depend on their order.
    m_dialog->m_Session.m_bVideoCycle = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ResetTestMediaClient();
        m_dialog->m_Panels.m_pTopDlg->m_sigSyncVideoMode.Emit(step.on, step.automatic);
        EXPECT_EQ(theApp.m_bSyncVideoMode, step.on);
        // Only manual mode greys the rotation command; automatic and off both leave it usable.
        EXPECT_EQ(IsMenuItemEnabled(tools, TopBarMenus::ID_VIDEO_CYCLE), step.cycleEnabled);
        const std::vector<AMFVariant> items = Items(step.function, "SyncVideoMode");
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]["associatedMsgID"].AsString(), "ChairmanChange");
        // While the mode is on, the body is a bool telling automatic from manual. Its type is
        // checked too, since a manual false could otherwise pass for the plain 0 that goes with
        // switching off.
        if (step.on) {
            EXPECT_EQ(items[0]["body"].Type(), VT_Bool);
            EXPECT_EQ(items[0]["body"].AsBool(), step.automatic);
        } else {
            EXPECT_EQ(items[0]["body"].AsInt(), 0);
        }
    }
    EXPECT_FALSE(m_dialog->m_Session.m_bVideoCycle) << "manual synchronisation stopped the rotation";
}

TEST_F(TopBarWindowTest, TheBarsSignalsReachTheWindow)
{
    CTopDlg& top = *m_dialog->m_Panels.m_pTopDlg;
    top.OnMenuCommand(TopBarMenus::ID_CHAIRMAN_MODE);
    EXPECT_EQ(m_dialog->m_Session.m_nChairmanMode, 1);
    top.OnMenuCommand(TopBarMenus::ID_LOCK_ROOM);
    EXPECT_TRUE(m_dialog->m_Session.m_bRoomLocked);
    top.OnMenuCommand(TopBarMenus::ID_AUTO_SEND_QUESTIONS);
    // Compared with the bar's own check state instead of a fixed value, so the test holds whatever
    // the option starts as.
    EXPECT_EQ(m_dialog->m_Session.m_bAutoSendQuestion, top.AutoSendQuestionsCheck());
    // The control button asks for the control right.
    ResetTestMediaClient();
    // The signal is raised directly, without the button. The record was emptied first, as the
    // three commands above may have sent items.
    top.m_sigControlRequest.Emit();
    EXPECT_EQ(Items("Remote_PubMsg", "RequestControl").size(), 1u);
}

TEST_F(TopBarWindowTest, StayOnTopKeepsTheWindowWhereItIs)
{
    CTopDlg& top = *m_dialog->m_Panels.m_pTopDlg;
    m_dialog->show();
    m_dialog->setGeometry(40, 50, 1000, 700);
    // Read back instead of reusing the numbers above, because the platform may adjust a requested
    // geometry.
    const QRect before = m_dialog->geometry();
    // The command is a toggle: the first run sets the flag and the second clears it.
    for (bool on : {true, false}) {
        top.OnMenuCommand(TopBarMenus::ID_TOP_MOST);
        EXPECT_EQ(m_dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint), on);
        // Qt hides a widget when its window flags are changed, so the window has to be shown again
        // and must return to the same place.
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(m_dialog->geometry(), before) << on;
    }
}

TEST_F(TopBarWindowTest, TheChairmansModeChangeIsToldOnceThoughItsItemComesBack)
{
    CTopDlg& top = *m_dialog->m_Panels.m_pTopDlg;
    // Counts the lines equal to the text. The condition never holds, so the wait runs its full
    // time; waiting for the first line instead would miss a second one arriving late.
    auto told = [&](const QString& text) {
        WaitUntil([] { return false; }, 50); // the pane takes its lines at the next turn
        return m_dialog->m_Panels.m_pExchangeAreaDlg->Lines(0).count(text);
    };
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = "ChairmanMode";
    top.OnMenuCommand(TopBarMenus::ID_CHAIRMAN_MODE);
    // The same item serves all three calls, so the flag alone tells the modes apart: false brings
    // chairman control and true brings free mode.
    m_dialog->ShowBusItem("ChairmanMode", false, item); // the item coming back from the bus
    EXPECT_EQ(told(g_MRC_changeConferenceMode_Contrl), 1);
    top.OnMenuCommand(TopBarMenus::ID_FREE_MODE);
    m_dialog->ShowBusItem("ChairmanMode", true, item);
    EXPECT_EQ(told(g_MRC_changeConferenceMode_Free), 1);
    // Another chairman's change is told as it comes.
    m_dialog->ShowBusItem("ChairmanMode", false, item);
    // The pane keeps its lines, so the count is 1 from the own change plus 1 from this one. The
    // earlier echo must not silence a later change.
    EXPECT_EQ(told(g_MRC_changeConferenceMode_Contrl), 2);
}

TEST_F(TopBarWindowTest, CommandsNobodyListensToAreGreyUntilSomebodyDoes)
{
    CTopDlg& top = *m_dialog->m_Panels.m_pTopDlg;
    top.EnableTools(true);
    top.RefreshWiredItems();
    QMenu* tools = top.Menu(TopBarMenus::IDR_TOOLS);
    QMenu* layout = top.Menu(TopBarMenus::IDR_LAYOUT);
    QMenu* language = top.Menu(TopBarMenus::IDR_LANGUAGE);
    // Every row of the window's wiring has a handler today (the record
    // button's local recording too; its menu item follows the recording right).
    EXPECT_TRUE(top.GetDlgItem(CTopDlg::IDC_RECORD)->isEnabled());
    for (int command : {TopBarMenus::ID_TOP_MOST, TopBarMenus::ID_EDIT_NICKNAME})
        EXPECT_TRUE(IsMenuItemEnabled(tools, command)) << command;
    EXPECT_TRUE(IsMenuItemEnabled(layout, TopBarMenus::ID_LAYOUT_VIDEO));
    EXPECT_TRUE(IsMenuItemEnabled(language, TopBarMenus::ID_LANGUAGE_EN));
    EXPECT_TRUE(top.GetDlgItem(CTopDlg::IDC_LAYOUT)->isEnabled());
    EXPECT_TRUE(top.GetDlgItem(CTopDlg::IDC_LANGUAGE)->isEnabled());

    // Without its handler the language row goes grey, button and all.
    top.m_sigLanguage.Disconnect(m_dialog->m_pDisplay.get());
    // Disconnecting alone is not expected to change the menu; the refresh looks at the connections
    // again. EnableTools(true) follows to show that it does not wake a button without a handler.
    top.RefreshWiredItems();
    top.EnableTools(true);
    EXPECT_FALSE(IsMenuItemEnabled(language, TopBarMenus::ID_LANGUAGE_EN));
    EXPECT_FALSE(top.GetDlgItem(CTopDlg::IDC_LANGUAGE)->isEnabled());

    // A handler arrives for the language row: its items and button come back.
    struct Listener : CSignalReceiver {
        // The body is empty because being connected is all that counts here.
        void OnLanguage(QString) {}
    } listener;
    top.m_sigLanguage.Connect(&listener, &Listener::OnLanguage);
    top.RefreshWiredItems();
    top.EnableTools(true);
    EXPECT_TRUE(IsMenuItemEnabled(language, TopBarMenus::ID_LANGUAGE_EN));
    EXPECT_TRUE(top.GetDlgItem(CTopDlg::IDC_LANGUAGE)->isEnabled());
    // The listener is a local object, so it is disconnected before it goes out of scope, and the
    // window's own handler takes its place again.
    top.m_sigLanguage.Disconnect(&listener);
    top.m_sigLanguage.Connect(m_dialog->m_pDisplay.get(), &DisplayController::ChangeLanguage);
}

TEST_F(TopBarWindowTest, TheLayoutMenuLaysOutTheWindowAndTheChairmanTellsTheOthers)
{
    CTopDlg& top = *m_dialog->m_Panels.m_pTopDlg;
    struct Case {
        const char* name;
        bool chairman;
        int productType;
        int chairmanMode;
        bool followLayout;
        const char* associatedMsgID; // of the published item; null: none
    };
    // With product 0 the chairman mode decides whether the layout is sent, and the follow flag has
    // no say, as the second case shows. With product 1 the follow flag decides, even in chairman
    // mode 1. Someone who is not the chairman sends nothing.
    const Case cases[] = {
        {"chairman control, product 0", true, 0, 1, false, "ChairmanMode"},
        {"free mode, product 0", true, 0, 0, true, nullptr},
        {"follow layout, product 1", true, 1, 1, true, "FollowLayout"},
        {"no follow, product 1", true, 1, 1, false, nullptr},
        {"not the chairman", false, 0, 1, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialog->m_Session.m_nChairmanID = c.chairman ? kAnn : kBob;
        theApp.m_nProductType = c.productType;
        m_dialog->m_Session.m_nChairmanMode = c.chairmanMode;
        m_dialog->m_Session.m_bFollowLayout = c.followLayout;
        // Mode 1 is neither of the two chosen below, so both 0 and 2 are real changes.
        m_dialog->m_Session.m_nLayoutMode = 1;
        for (int mode : {0, 2}) {
            ResetTestMediaClient();
            top.OnCommand(mode == 0 ? TopBarMenus::ID_LAYOUT_DATA : TopBarMenus::ID_LAYOUT_VIDEO);
            // The own window changes its layout in every case, whether or not the others are told.
            EXPECT_EQ(m_dialog->m_Session.m_nLayoutMode, mode);
            const std::vector<AMFVariant> items = Items("Remote_PubMsg", "LayoutMode");
            if (!c.associatedMsgID) {
                EXPECT_TRUE(items.empty());
                continue;
            }
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0]["body"].AsInt(), mode);
            EXPECT_EQ(items[0]["id"].AsString(), "LayoutMode");
            EXPECT_EQ(items[0]["associatedMsgID"].AsString(), c.associatedMsgID);
        }
        // The mode the window has already: nothing goes out.
        ResetTestMediaClient();
        // The loop ended on mode 2, so this command asks for the layout already in place.
        top.OnCommand(TopBarMenus::ID_LAYOUT_VIDEO);
        EXPECT_TRUE(Items("Remote_PubMsg", "LayoutMode").empty());
    }
    // theApp outlives the fixture, so the product type of the last case must not reach the tests
    // that follow.
    theApp.m_nProductType = 0;
}

} // namespace
