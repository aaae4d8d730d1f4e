// The top bar inside the meeting window with the recording media client: its
// signals reach the window's handlers, and the chairman's roll call and
// synchronised video go out as the bus items they should.

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "TopBarMenus.h"
#include "WindowTestSupport.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace M = TopBarMenus;

constexpr uint32_t kAnn = 7;
constexpr uint32_t kBob = 8;

class TopBarWindowTest : public MeetingdSuiteTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrepareMeeting());
        m_dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitForConnect());
        SeatParticipants(*m_dialog, kAnn, {kBob});
        m_dialog->OnChairmanChange(kAnn);
        ResetTestMediaClient();
    }

    void TearDown() override
    {
        m_dialog.reset();
        WaitUntilClientDelivered();
    }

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
    for (CParticipant* user : table->GetUsers())
        user->SetRollCallAnswered(true);
    // The bar's signal reaches the window.
    m_dialog->m_pTopDlg->m_sigRollCall.Emit(30);
    for (CParticipant* user : table->GetUsers())
        EXPECT_FALSE(user->GetRollCallAnswered()) << user->GetMeetBuddyID();
    const std::vector<AMFVariant> items = Items("Remote_PubMsg", "NamedMeetingUser");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["body"].AsInt(), 30);
    EXPECT_EQ(items[0]["associatedUserID"].AsUInt(), kAnn);
    EXPECT_TRUE(m_dialog->IsTimerRunning(CMeetingMainDlg::TIMER_ROLL_CALL));

    // A reply time the timer cannot hold starts nothing.
    m_dialog->KillTimer(CMeetingMainDlg::TIMER_ROLL_CALL);
    for (int seconds : {0, -5, 3000000})
        m_dialog->StartRollCall(seconds);
    EXPECT_EQ(Items("Remote_PubMsg", "NamedMeetingUser").size(), 1u);
    EXPECT_FALSE(m_dialog->IsTimerRunning(CMeetingMainDlg::TIMER_ROLL_CALL));
}

TEST_F(TopBarWindowTest, SynchronisedVideoModesFromTheChairmanMenu)
{
    CTopDlg& top = *m_dialog->m_pTopDlg;
    QMenu* tools = top.Menu(M::IDR_TOOLS);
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
    m_dialog->m_bVideoCycle = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ResetTestMediaClient();
        m_dialog->m_pTopDlg->m_sigSyncVideoMode.Emit(step.on, step.automatic);
        EXPECT_EQ(theApp.m_bSyncVideoMode, step.on);
        EXPECT_EQ(IsMenuItemEnabled(tools, M::ID_VIDEO_CYCLE), step.cycleEnabled);
        const std::vector<AMFVariant> items = Items(step.function, "SyncVideoMode");
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]["associatedMsgID"].AsString(), "ChairmanChange");
        if (step.on) {
            EXPECT_EQ(items[0]["body"].Type(), VT_Bool);
            EXPECT_EQ(items[0]["body"].AsBool(), step.automatic);
        } else {
            EXPECT_EQ(items[0]["body"].AsInt(), 0);
        }
    }
    EXPECT_FALSE(m_dialog->m_bVideoCycle) << "manual synchronisation stopped the rotation";
}

TEST_F(TopBarWindowTest, TheBarsSignalsReachTheWindow)
{
    CTopDlg& top = *m_dialog->m_pTopDlg;
    top.OnMenuCommand(M::ID_CHAIRMAN_MODE);
    EXPECT_EQ(m_dialog->m_nChairmanMode, 1);
    top.OnMenuCommand(M::ID_LOCK_ROOM);
    EXPECT_TRUE(m_dialog->m_bRoomLocked);
    top.OnMenuCommand(M::ID_AUTO_SEND_QUESTIONS);
    EXPECT_EQ(m_dialog->m_bAutoSendQuestion, top.AutoSendQuestionsCheck());
    // The control button asks for the control right.
    ResetTestMediaClient();
    top.m_sigControlRequest.Emit();
    EXPECT_EQ(Items("Remote_PubMsg", "RequestControl").size(), 1u);
}

} // namespace
