// Broadcasts, kick-out, prize, call states, music and the small relayed calls
// in the real window with the recording media client: each from a sender its
// row allows and from one it does not.

#include "CDataDlg.h"
#include "ChairedMeetingFixture.h"
#include "CExchangeAreaDlg.h"
#include "CH323Dlg.h"
#include "CMakeCallDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CallsController.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CPrizeDlg.h"
#include "CRightsManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVideoPanelDlg.h"
#include "ExternalUrl.h"
#include "LanguageTexts.h"
#include "MeetingMessages.h"
#include "TestParticipant.h"
#include "TopBarMenus.h"
#include "WindowTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kStranger = 99; // not in the roster

// Each test passes a relayed call to Send with its arguments, which for most calls start with the
// sender's id, and then reads the result from the window's own state, from the operations the
// media client recorded, or from m_opened. Ann is the local user, Bob holds the chair at the
// start, and Carl is a plain attendee, so a rule is tested by changing the sender and leaving the
// rest alone.
class MeetingCallsWindowTest : public ChairedMeetingFixture
{
protected:
    // The recording opener goes in before the base set-up, so an address opened while the window
    // comes up is caught too. It returns true for each address, which leaves m_opened as the one
    // trace of a call.
    void SetUp() override
    {
        SetExternalUrlOpener([this](const QUrl& url) {
            m_opened.push_back(url.toString().toStdString());
            return true;
        });
        ChairedMeetingFixture::SetUp();
    }

    // The opener captures this fixture, so it has to be replaced before the fixture is destroyed.
    // That happens after the base tear-down, so anything opened while the window closes still
    // reaches a live recorder.
    void TearDown() override
    {
        ChairedMeetingFixture::TearDown();
        SetExternalUrlOpener({});
    }

    // Compares whole names, adding 1 for each match and 0 otherwise. Calls to the server are
    // recorded with a prefix, as in "Call ServerFunc_MakeCall", and are counted only when the
    // prefix is given.
    size_t Operations(const std::string& name)
    {
        size_t count = 0;
        for (const std::string& operation : TestMediaClient().Operations())
            count += operation == name;
        return count;
    }
    // Pane 0 is the public one, where broadcasts appear as well. The list is returned by value, so
    // a test that wants to see growth keeps the earlier size and compares it with a new call.
    QStringList PublicLines() const { return m_dialog->m_Panels.m_pExchangeAreaDlg->Lines(0); }

    // Addresses in the order they were opened. A test with several cases clears it before each
    // one, because the expected sizes are per case.
    std::vector<std::string> m_opened;
};


TEST_F(MeetingCallsWindowTest, BroadcastsShowOnlyFromTheChairmanOrTheRightsHolder)
{
    const int before = PublicLines().size();
    Send("ClientFunc_SystemBroadCast", {kCarl, "from an attendee"});
    Send("ClientFunc_SystemBroadCast", {kStranger, "from a stranger"});
    EXPECT_EQ(PublicLines().size(), before);
    Send("ClientFunc_SystemBroadCast", {kBob, "Break until ten"});
    // This has to stop the test on failure, since back() on an empty list in the next checks would
    // be undefined.
    ASSERT_EQ(PublicLines().size(), before + 1);
    EXPECT_TRUE(PublicLines().back().startsWith(g_Cast_label_Admin));
    EXPECT_TRUE(PublicLines().back().endsWith(QStringLiteral("Break until ten")));

    // The chairman lets attendees broadcast: Carl's next one shows.
    AMFVariant right = AMFVariant::MakeObject();
    right["bGuestAllow"] = true;
    CRightsManager::GetInstance()->UpdateRight("AllowBroadCast", right);
    Send("ClientFunc_SystemBroadCast", {kCarl, "now allowed"});
    EXPECT_EQ(PublicLines().size(), before + 2);

    // A live bus item follows the same rule; its text is the body.
    auto item = [](uint32_t sender, const char* text) {
        // Both sender fields carry the same id, so the item is consistent in itself and only that
        // participant's right decides whether it shows.
        AMFVariant published = AMFVariant::MakeObject();
        published["name"] = "SystemBroadCast";
        published["id"] = "SystemBroadCast";
        published["senderID"] = sender;
        published["associatedUserID"] = sender;
        published["body"] = text;
        return published;
    };
    // An object without bGuestAllow takes the right away again. If it stayed granted, Carl's item
    // would show and the count below would be before + 3 instead of before + 2.
    CRightsManager::GetInstance()->UpdateRight("AllowBroadCast", AMFVariant::MakeObject());
    Send("Remote_PubMsg", {item(kCarl, "forged item")});
    EXPECT_EQ(PublicLines().size(), before + 2);
    Send("Remote_PubMsg", {item(kBob, "kept item")});
    ASSERT_EQ(PublicLines().size(), before + 3);
    EXPECT_TRUE(PublicLines().back().endsWith(QStringLiteral("kept item")));
}

TEST_F(MeetingCallsWindowTest, KickOutEndsTheWindowOnlyFromAnAllowedSender)
{
    struct Case
    {
        const char* what;
        uint32_t sender;
        // Reason 1 counts from the chairman and reason 2 from a participant on Ann's own account.
        // The value 7 stands for any other reason, which still ends the meeting when the chairman
        // sends it, but with an empty text.
        uint32_t reason;
        // Given to Carl before the call in every case. Reason 2 is judged by comparing it with
        // Ann's account: kAccount matches, 46 does not.
        uint32_t carlsAccount;
        bool ends;
        // Null where the window stays open; it is read only after the branch for those cases has
        // moved on to the next one.
        const QString* text;
    };
    // A named object, because the table stores the address of the text and needs it to live as
    // long as the loop.
    const QString empty;
    const Case cases[] = {
        {"chairman sends Ann away", kBob, 1, 0, true, &g_CF_beenOutOfMeeting},
        {"an attendee claims to be the chairman", kCarl, 1, 0, false, nullptr},
        {"Ann's account joined again", kCarl, 2, kAccount, true, &g_CF_RepeatOutOfMeeting},
        {"another account claims to be Ann's", kCarl, 2, 46, false, nullptr},
        {"the chairman claims to be Ann's account", kBob, 2, 0, false, nullptr},
        {"an unknown reason from the chairman", kBob, 7, 0, true, &empty},
        {"an unknown reason from an attendee", kCarl, 7, 0, false, nullptr},
        {"a stranger", kStranger, 1, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        // A case that ends the meeting leaves the window hidden and disconnected, so each one
        // needs a new window. The expected count of one Disconnect is per case and also relies on
        // this fresh start.
        Open();
        User(kCarl)->SetBuddyID(c.carlsAccount);
        MessageBoxRecorder boxes;
        Send("ClientFunc_ChairmanKickOut", {c.sender, c.reason});
        if (!c.ends) {
            // Runs the events already queued before checking that nothing happened; otherwise an
            // ending that was merely posted would go unnoticed.
            QCoreApplication::processEvents();
            EXPECT_TRUE(m_dialog->isVisible()) << c.what;
            EXPECT_EQ(Operations("Disconnect"), 0u) << c.what;
            EXPECT_TRUE(boxes.Boxes().isEmpty()) << c.what;
            continue;
        }
        // The box may come up after Send has returned, so it is waited for. The test stops here
        // without it, because front() below needs an entry.
        ASSERT_TRUE(WaitUntil([&] { return boxes.Boxes().size() == 1; })) << c.what;
        EXPECT_EQ(Operations("Disconnect"), 1u) << c.what;
        EXPECT_FALSE(m_dialog->isVisible()) << c.what;
        // No caption of its own: the box shows the program's name.
        EXPECT_TRUE(boxes.Boxes().front().endsWith(QStringLiteral("|") + *c.text)) << c.what;
        // A recorded box reads as caption, bar, text. A single bar proves that the expected words
        // are the entire text, whereas endsWith alone would also accept a longer text that happens
        // to close with a bar and those words.
        EXPECT_EQ(boxes.Boxes().front().count(u'|'), 1) << c.what;
        EXPECT_EQ(m_dialog->End(), MeetingEnd::Left) << c.what;
    }
}

// Windows() keeps the windows of earlier draws, while Open() gives only the one whose draw still
// awaits its result. A valid result therefore makes Open() null although its window stays on
// screen and in the list.
TEST_F(MeetingCallsWindowTest, PrizeWindowOpensOnceAndShowsTheResult)
{
    AMFVariant result = AMFVariant::MakeObject();
    result["isCancel"] = false;
    result["MeetBuddyID"] = kCarl;
    result["Name"] = "";
    Send("ClientFunc_GetPrize", {kBob, result});
    EXPECT_TRUE(m_dialog->m_Prize.Windows().empty()) << "a result without a window is dropped";

    Send("ClientFunc_StartPrize", {kCarl});
    EXPECT_EQ(m_dialog->m_Prize.Open(), nullptr) << "only the chairman or a prize operator draws";
    Send("ClientFunc_StartPrize", {kBob});
    Send("ClientFunc_StartPrize", {kBob});
    ASSERT_EQ(m_dialog->m_Prize.Windows().size(), 1u) << "two starts open one window";
    CPrizeDlg* first = m_dialog->m_Prize.Open();
    ASSERT_NE(first, nullptr);
    // The window was opened by Bob's relayed start, so on Ann's side it shows the draw without
    // running it.
    EXPECT_FALSE(first->IsDrawHost());
    EXPECT_TRUE(first->isVisible());

    Send("ClientFunc_GetPrize", {kCarl, result});
    EXPECT_EQ(m_dialog->m_Prize.Open(), first) << "a forged result changes nothing";
    Send("ClientFunc_GetPrize", {kBob, result});
    EXPECT_EQ(first->ResultText(), g_Prize_label_PrizeUser) << "an empty name: the winner text alone";
    EXPECT_EQ(m_dialog->m_Prize.Open(), nullptr);
    EXPECT_TRUE(first->isVisible()) << "the result stays until closed";

    // The next draw opens a new window; a cancellation says so.
    Send("ClientFunc_StartPrize", {kBob});
    ASSERT_EQ(m_dialog->m_Prize.Windows().size(), 2u);
    CPrizeDlg* second = m_dialog->m_Prize.Open();
    // The name is filled in along with the cancellation to show that isCancel wins: the text is
    // the abandon label with no name in it.
    result["isCancel"] = true;
    result["Name"] = "Carl";
    Send("ClientFunc_GetPrize", {kBob, result});
    EXPECT_EQ(second->ResultText(), g_Prize_label_abandon);
    result["isCancel"] = false;
    Send("ClientFunc_StartPrize", {kBob});
    Send("ClientFunc_GetPrize", {kBob, result});
    // Open() is null again once the result is in, so the third window is reached as the last in
    // the list. The name set for the cancelled draw is still in the object, which gives the winner
    // label followed by "Carl".
    EXPECT_EQ(m_dialog->m_Prize.Windows().back()->ResultText(), g_Prize_label_PrizeUser + QStringLiteral("Carl"));
}

TEST_F(MeetingCallsWindowTest, CallStatesReachTheWindowsTheTopBarOpened)
{
    // Before the windows exist the states are dropped.
    Send("ClientFunc_RING", {});
    Send("ClientFunc_H323Ringing", {});
    EXPECT_EQ(m_dialog->m_pCalls->MakeCallDlg(), nullptr);
    EXPECT_EQ(m_dialog->m_pCalls->H323Dlg(), nullptr);

    m_dialog->m_Panels.m_pTopDlg->m_sigPhoneCall.Emit();
    m_dialog->m_Panels.m_pTopDlg->m_sigH323Call.Emit();
    ASSERT_NE(m_dialog->m_pCalls->MakeCallDlg(), nullptr);
    ASSERT_NE(m_dialog->m_pCalls->H323Dlg(), nullptr);
    EXPECT_TRUE(m_dialog->m_pCalls->MakeCallDlg()->isVisible());
    // Kept to compare addresses after the window has been hidden and asked for again: the same
    // pointer means that it was shown again and not created anew, so its state survives.
    CMakeCallDlg* pad = m_dialog->m_pCalls->MakeCallDlg();
    m_dialog->m_pCalls->MakeCallDlg()->hide();
    m_dialog->m_Panels.m_pTopDlg->m_sigPhoneCall.Emit();
    EXPECT_EQ(m_dialog->m_pCalls->MakeCallDlg(), pad) << "a later command shows the same window";
    EXPECT_TRUE(pad->isVisible());

    // Holds the state expected in both windows after each call, so that a call which reaches the
    // wrong window is noticed as well.
    struct Step
    {
        const char* invoke;
        int pad;
        int h323;
    };
    // The steps build on each other with no reset between them. The H.323 column stays at -1 until
    // its first call arrives, and the pad column stays at 2 from ClientFunc_HANGUP onwards while
    // the H.323 calls move only the other column.
    const Step steps[] = {
        {"ClientFunc_RING", 1, -1},           {"ClientFunc_ACTIVE", 3, -1},     {"ClientFunc_HANGUP", 2, -1},
        {"ClientFunc_H323Ringing", 2, 2},     {"ClientFunc_H323Connected", 2, 0}, {"ClientFunc_H323Hangup", 2, 1},
        {"ClientFunc_hangup", 2, 1}, // names compare exactly
    };
    for (const Step& step : steps) {
        Send(step.invoke, {});
        EXPECT_EQ(m_dialog->m_pCalls->MakeCallDlg()->CallState(), step.pad) << step.invoke;
        EXPECT_EQ(m_dialog->m_pCalls->H323Dlg()->CallState(), step.h323) << step.invoke;
    }
}

TEST_F(MeetingCallsWindowTest, CallWindowsDialThroughTheMediaClient)
{
    m_dialog->m_Panels.m_pTopDlg->m_sigPhoneCall.Emit();
    m_dialog->m_Panels.m_pTopDlg->m_sigH323Call.Emit();
    CMakeCallDlg* pad = m_dialog->m_pCalls->MakeCallDlg();
    ASSERT_NE(pad, nullptr);
    for (const int key : {1078, 1069, 1070, 1071})
        pad->OnKey(key);
    // One button does both jobs: the first press places the call and the next hangs up. No call
    // state arrives between the two, so the pad has to remember by itself that it is calling.
    pad->OnCallButton();
    EXPECT_EQ(Operations("Call ServerFunc_MakeCall"), 1u);
    pad->OnCallButton();
    EXPECT_EQ(Operations("Call ServerFunc_HangUp"), 1u);
    QDialog* h323 = m_dialog->m_pCalls->H323Dlg();
    ASSERT_NE(h323, nullptr);
    // A plain QDialog hides itself on accept(). This one has to override it, sending the call and
    // staying visible to show the states that follow.
    h323->accept();
    EXPECT_EQ(Operations("Call ServerFunc_MakeCallH323"), 1u);
    EXPECT_TRUE(h323->isVisible()) << "the H.323 window stays open while it calls";
}

// Asks only whether a dialog is bound to each command; none is opened here.
TEST_F(MeetingCallsWindowTest, PrizeDrawAndUserStatusCommandsOpenTheirDialogs)
{
    CTopDlg* bar = m_dialog->m_Panels.m_pTopDlg.get();
    EXPECT_TRUE(bar->HasCommandDialog(TopBarMenus::ID_PRIZE));
    EXPECT_TRUE(bar->HasCommandDialog(TopBarMenus::ID_USER_STATUS));
    EXPECT_TRUE(bar->HasCommandDialog(TopBarMenus::ID_SYSTEM_BROADCAST));
    EXPECT_TRUE(bar->HasCommandDialog(TopBarMenus::ID_WORD_BROADCAST));
    // The attendees answer the bus item with their countdown: the roll call is live.
    EXPECT_TRUE(bar->HasCommandDialog(TopBarMenus::ID_ROLL_CALL));
}

TEST_F(MeetingCallsWindowTest, SyncCycleStepFromOthersClosesTheTilesAndUnpublishesUnwatchedCameras)
{
    struct Case
    {
        const char* what;
        uint32_t sender;
        bool carlWatchesAnn; // Ann's camera keeps a watcher through the step
        bool stops;
        // How many UnpublishVideo operations the step causes: one when nobody watches Ann's
        // camera, none when Carl still does. The two StopVideo operations for the tiles do not
        // depend on this.
        size_t unpublished;
    };
    const Case cases[] = {
        {"the own step comes back", kAnn, false, false, 0},
        {"an attendee without the right", kCarl, false, false, 0},
        {"a stranger", kStranger, false, false, 0},
        {"the chairman", kBob, false, true, 1},
        {"the chairman, Ann's camera watched", kBob, true, true, 0},
    };
    for (const Case& c : cases) {
        Open();
        // The camera status starts at 1, becomes 2 while Ann watches, and has to be back at 1
        // after an accepted step. The check after the step reads exactly this difference.
        User(kBob)->SetVideoStatus(1, 0);
        User(kCarl)->SetVideoStatus(1, 0);
        for (uint32_t peer : {kBob, kCarl})
            m_dialog->m_Panels.m_pUserListDlg->m_sigWatchRequest.Emit(peer, 0u, 1u);
        // With fewer than two tiles the counts below would prove nothing, since the expected two
        // StopVideo operations are one for Bob and one for Carl.
        ASSERT_EQ(m_dialog->m_Panels.m_pVideoPanelDlg->GetVideoCount(), 2) << c.what;
        if (c.carlWatchesAnn)
            Send("ClientFunc_WatchBuddyVideo", {kCarl, 0u});
        // Opening the tiles and Carl's watch request go through the media client too; clearing
        // here leaves only what the step itself causes.
        TestMediaClient().ClearCalls();

        Send("ClientFunc_MeetingSyncCycle", {c.sender});
        EXPECT_EQ(m_dialog->m_Session.m_nSyncCycleSteps, c.stops ? 1 : 0) << c.what;
        EXPECT_EQ(Operations("StopVideo"), c.stops ? 2u : 0u) << c.what;
        EXPECT_EQ(Operations("UnpublishVideo"), c.unpublished) << c.what;
        for (uint32_t peer : {kBob, kCarl})
            EXPECT_EQ(User(peer)->GetVideoStatus(0), c.stops ? 1 : 2) << c.what;
        // As the media client posts once each play has ended.
        for (uint32_t peer : {kBob, kCarl})
            PostMessage(m_dialog.get(), WM_VIDEO_WND_REFRESH, peer, 0);
        // The refresh messages are posted and handled later by the event loop, so the tile count
        // is waited for instead of read at once.
        const int tilesLeft = c.stops ? 0 : 2;
        EXPECT_TRUE(WaitUntil([&] { return m_dialog->m_Panels.m_pVideoPanelDlg->GetVideoCount() == tilesLeft; })) << c.what;
    }
    // Ann as chairman sends the step to everybody and ignores her own.
    User(kAnn)->SetUserType(1);
    Send("ClientFunc_MeetingSyncCycle", {kAnn});
    // The 1 was left by the last case, where the chairman's step counted. Counting Ann's own step
    // would make it 2.
    EXPECT_EQ(m_dialog->m_Session.m_nSyncCycleSteps, 1);
}

TEST_F(MeetingCallsWindowTest, RelayedCallsFromAllowedAndRefusedSenders)
{
    // Camera steering: only while Ann allows it, from anyone in the roster.
    Send("ClientFunc_MoveCamera", {kBob, 3u});
    EXPECT_EQ(Operations("MoveCamera"), 0u) << "not allowed: not even the chairman";
    User(kAnn)->SetAllowVideoControl(true);
    Send("ClientFunc_MoveCamera", {kStranger, 4u});
    EXPECT_EQ(Operations("MoveCamera"), 0u);
    // Each attempt carries a different value (3, 4, then 9), so the argument checked below shows
    // that the recorded operation is Carl's and not one of the refused ones.
    Send("ClientFunc_MoveCamera", {kCarl, 9u});
    ASSERT_EQ(Operations("MoveCamera"), 1u);
    EXPECT_EQ(TestMediaClient().Calls().back().arguments[0u].AsInt(), 9);

    // Remote control: the chairman, not an attendee; sender 0 never.
    Send("ClientFunc_RemoteControl", {kCarl, true});
    Send("ClientFunc_RemoteControl", {0u, true});
    EXPECT_EQ(Operations("EnableRemoteControl"), 0u);
    Send("ClientFunc_RemoteControl", {kBob, true});
    ASSERT_EQ(Operations("EnableRemoteControl"), 1u);
    EXPECT_TRUE(TestMediaClient().Calls().back().arguments[0u].AsBool());

    // Roll-call answers: recorded for a participant in the roster only.
    Send("ClientFunc_NamedMeetingUserACK", {kCarl});
    Send("ClientFunc_NamedMeetingUserACK", {kStranger});
    EXPECT_TRUE(User(kCarl)->GetRollCallAnswered());
    EXPECT_FALSE(User(kBob)->GetRollCallAnswered());
    // An answer from an unknown id must not create a participant.
    EXPECT_EQ(User(kStranger), nullptr);

    // Whiteboard calls: the laser pointer and the media play state.
    AMFVariant pointer = AMFVariant::MakeObject();
    pointer["x"] = 3;
    Send("ClientFunc_OnLaserPenInfo", {kCarl, pointer});
    EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->LastWhiteboardCall(), "OnLaserPenInfo");
    Send("ClientFunc_SetFlashFilePlayState", {kCarl, "play", 2.5, false});
    // The whiteboard knows this call under another name than the relay does, unlike the laser
    // pointer call, which only loses its prefix.
    EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->LastWhiteboardCall(), "OnNotifyMediaChange");
    // Overwrites the last recorded name. Without this, the "OnNotifyMediaChange" left by the
    // direct call would satisfy the check on the bus item even if the item went nowhere.
    m_dialog->m_Panels.m_pDataDlg->CallWhiteboard("reset", AMFVariant());
    AMFVariant state = AMFVariant::MakeObject();
    state["name"] = "SetFlashFilePlayState";
    state["id"] = "SetFlashFilePlayState";
    state["senderID"] = kCarl;
    state["associatedUserID"] = kCarl;
    // The body names what the direct call passes by position: the action, the position in the
    // media and the flag, as in "play", 2.5, false.
    state["body"]["type"] = "pause";
    state["body"]["pos"] = 4.0;
    state["body"]["justUserIn"] = false;
    Send("Remote_PubMsg", {state});
    EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->LastWhiteboardCall(), "OnNotifyMediaChange") << "the bus item leads there too";

    // Feedback: "(ok)" on a known sender's row.
    Send("ClientFunc_FeedBack", {kCarl, "ok"});
    Send("ClientFunc_FeedBack", {kStranger, "hi"});
    // The stranger's "hi" came last, so this also shows that it did not land on Carl's row.
    EXPECT_EQ(User(kCarl)->GetFeedBack(), QStringLiteral("(ok)"));
}

TEST_F(MeetingCallsWindowTest, VotePagesOpenOnlyWebAddressesFromAVoteOperator)
{
    struct Case
    {
        const char* what;
        uint32_t sender;
        std::string address;
        bool opens;
    };
    // Apart from the second row the sender is always Bob, who may send votes, so the address alone
    // decides. In the last row the prefix has 9 characters and 9 + 2991 = 3000, which leaves the
    // length as the only reason to refuse it.
    const Case cases[] = {
        {"chairman's vote page", kBob, "https://vote.example.org/4", true},
        {"attendee's vote page", kCarl, "https://vote.example.org/5", false},
        {"a local file", kBob, "file:///etc/passwd", false},
        {"a script", kBob, "javascript:alert(1)", false},
        {"the meeting scheme", kBob, "ivra://x", false},
        {"a program", kBob, "/usr/bin/xterm", false},
        {"a share", kBob, "\\\\host\\share", false},
        {"a line break", kBob, "http://a\nb", false},
        {"3,000 bytes", kBob, "http://h/" + std::string(2991, 'a'), false},
    };
    for (const Case& c : cases) {
        m_opened.clear();
        Send("ClientFunc_OtherVote", {c.sender, c.address});
        EXPECT_EQ(m_opened.size(), c.opens ? 1u : 0u) << c.what;
    }

    // The live product: only the audience opens it.
    theApp.m_nProductType = 1;
    m_opened.clear();
    Send("ClientFunc_OtherVote", {kBob, "https://vote.example.org/6"});
    EXPECT_TRUE(m_opened.empty()) << "an attendee of the live product";
    // The same sender and address as just before: only Ann's user type has changed, so the opened
    // page is due to that.
    User(kAnn)->SetUserType(2);
    Send("ClientFunc_OtherVote", {kBob, "https://vote.example.org/6"});
    EXPECT_EQ(m_opened.size(), 1u) << "the audience";
}

TEST_F(MeetingCallsWindowTest, QuestionCallsBeforeTheDataAreaAreDropped)
{
    AMFVariant question = AMFVariant::MakeObject();
    question["id"] = "12";
    question["m_isPublished"] = true;
    // Run twice, once with the data area and once without it. Taking everything by reference keeps
    // both rounds on the same question object.
    auto all = [&] {
        Send("ClientFunc_GetQuestInfo", {kCarl, question});
        Send("ClientFunc_AnswerNewQuestion", {kBob, question});
        Send("ClientFunc_VoiceResponse", {kBob, question});
        Send("ClientFunc_AssignUser", {kBob, question});
        Send("ClientFunc_PublishProblem", {kBob, question});
        Send("ClientFunc_ClearQA", {kBob, 0u});
        Send("ClientFunc_DeleteVoteInfo", {kBob, 3u});
        Send("ClientFunc_OnLaserPenInfo", {kBob, question});
        Send("ClientFunc_SetFlashFilePlayState", {kBob, "play", 1.0, true});
    };
    // With the data area: a new question makes the Q&A tab blink when
    // another tab is current (or nothing when the page is not there).
    all();
    // Destroys the data area while the window lives on. Each of these handlers must therefore
    // check for it on every call, or the second round would go through a null pointer.
    m_dialog->m_Panels.m_pDataDlg.reset();
    all();
    // Getting this far without a crash is the main result; the calls are not expected to change
    // anything that is compared here.
    EXPECT_TRUE(m_dialog->isVisible());
}

TEST_F(MeetingCallsWindowTest, MusicFollowsTheChairmanWithoutEcho)
{
    // An attendee's button plays locally and publishes nothing.
    m_dialog->m_Panels.m_pTopDlg->m_sigBackgroundMusic.Emit();
    EXPECT_TRUE(m_dialog->m_Session.m_bBkMusicOn);
    EXPECT_TRUE(m_dialog->m_Panels.m_pTopDlg->BackgroundMusicPlaying());
    EXPECT_TRUE(TestMediaClient().ServerCalls("Remote_PubMsg").empty());

    // As chairman: the change goes out once, its echo does not go out again.
    User(kAnn)->SetUserType(1);
    // The music is on from the attendee part, so this switches it off and the published body is
    // false.
    m_dialog->ToggleBackgroundMusic();
    EXPECT_FALSE(m_dialog->m_Session.m_bBkMusicOn);
    // A copy of the recorded calls, so the item can still be used below after more traffic has
    // been recorded.
    auto published = TestMediaClient().ServerCalls("Remote_PubMsg");
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].Parameters()[1u]["name"].AsString(), "playBKMusic");
    EXPECT_FALSE(published[0].Parameters()[1u]["body"].AsBool());
    // Hands Ann's own item back as the server would. It has to be applied as a state and not as a
    // toggle: false on music that is off changes nothing, while a toggle would start it again.
    Send("Remote_PubMsg", {published[0].Parameters()[1u]});
    EXPECT_EQ(TestMediaClient().ServerCalls("Remote_PubMsg").size(), 1u) << "the echo is not published again";
    EXPECT_FALSE(m_dialog->m_Session.m_bBkMusicOn);

    // Another chairman's item plays here without going out again.
    AMFVariant item = published[0].Parameters()[1u];
    // Only the body differs from the echo above, so the music starting is due to that value.
    // Applying a received item must not go through the path that publishes, or two clients would
    // keep answering each other.
    item["body"] = true;
    Send("Remote_PubMsg", {item});
    EXPECT_TRUE(m_dialog->m_Session.m_bBkMusicOn);
    EXPECT_EQ(TestMediaClient().ServerCalls("Remote_PubMsg").size(), 1u);
}

} // namespace
