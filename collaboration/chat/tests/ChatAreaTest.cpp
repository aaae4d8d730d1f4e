// The chat area on real widgets offscreen: where a record's line lands,
// private tabs and their blinking and closing, the rights, and the panes'
// send signal coming out of the area.
#include "CExchangeAreaDlg.h"
#include "CMyRichEditCtrl.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTabCtrlEx.h"
#include "ControlTestSupport.h"
#include "MessageBox.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A peer's line: it names its sender in meetbuddyID and has no toID, so a private one belongs to
// the sender's pane.
AMFVariant Received(const char* nickname, const char* message, int type, uint32_t sender)
{
    AMFVariant record = AMFVariant::MakeObject();
    record["nickname"] = nickname;
    record["message"] = message;
    record["messageformat"] = "";
    record["messagetype"] = type;
    record["meetbuddyID"] = sender;
    return record;
}

// The local echo of an own line: it has toID and no meetbuddyID, so a private one belongs to the
// pane of the peer it was sent to.
AMFVariant Own(const char* message, int type, uint32_t target)
{
    AMFVariant record = AMFVariant::MakeObject();
    record["nickname"] = "Me";
    record["message"] = message;
    record["messageformat"] = "";
    record["messagetype"] = type;
    record["toID"] = target;
    return record;
}

// Deriving from CSignalReceiver lets the fixture connect OnSend to the area's signal. Each test
// starts with four peers in the roster, a visible area with just the public tab, and nothing sent.
class ChatAreaTest : public ::testing::Test, public CSignalReceiver
{
protected:
    static void SetUpTestSuite() { EnsureControlTestApplication(); }

    void SetUp() override
    {
        // The roster is filled first because the area takes tab names from it and opens no private
        // tab for an id it cannot find there.
        AddToRoster(7, "Bob");
        AddToRoster(9, "Carl");
        AddToRoster(11, "Dora");
        AddToRoster(1, "Abe"); // meetingd's first participant
        m_area = std::make_unique<CExchangeAreaDlg>();
        m_area->Create(nullptr, false);
        m_area->resize(360, 260);
        m_area->show();
        m_area->m_sigSend.Connect(this, &ChatAreaTest::OnSend);
    }

    void TearDown() override
    {
        // The area goes before the manager it uses. Clearing the message box handler matters too:
        // a test's handler captures its locals by reference and must not outlive them.
        m_area.reset();
        CParticipantManager::DestroyInstance();
        SetMessageBoxHandler({});
    }

    static void AddToRoster(uint32_t id, const char* name)
    {
        AMFVariant param = AMFVariant::MakeObject();
        param["m_MeetBuddyID"] = id;
        param["m_NickName"] = name;
        CParticipantManager::GetInstance()->AddUser(std::make_unique<CParticipant>(param), false);
    }

    // Keeps the records in the order sent, so tests can check them by index.
    void OnSend(AMFVariant record) { m_sent.push_back(record); }
    CTabCtrlEx* Tabs() const { return m_area->Tabs(); }
    // The partner's pane must already be open; 0 stands for the public pane.
    void Type(uint32_t partner, const QString& text) { m_area->Pane(partner)->SendBox()->setPlainText(text); }
    // Looks at the tab control's own flash record, where IsPaneBlinking asks the area. The tab is
    // found by the partner id in its data, since indexes shift when a tab closes. A missing tab or
    // record counts as not flashing.
    bool TabFlashing(uint32_t partner) const
    {
        for (int i = 0; i < Tabs()->count(); ++i)
            if (Tabs()->tabData(i).toUInt() == partner)
                return Tabs()->GetFlashRecord(i) && Tabs()->GetFlashRecord(i)->flashing;
        return false;
    }

    std::unique_ptr<CExchangeAreaDlg> m_area;
    std::vector<AMFVariant> m_sent;
};

TEST_F(ChatAreaTest, RecordsLandInThePaneOfTheirTypeAndPeer)
{
    m_area->OnChatMessage(Received("Bob", "to all", 0, 7));
    m_area->OnChatMessage(Own("mine to all", 0, 0));
    m_area->OnChatMessage(Received("Bob", "a question", 1, 7));
    m_area->OnChatMessage(Received("Bob", "just us", 2, 7));
    m_area->OnChatMessage(Own("reply", 2, 7));
    // An own private line opens a tab as well: nothing was exchanged with Carl before this one.
    m_area->OnChatMessage(Own("to Carl", 2, 9));
    m_area->OnChatMessage(Received("Zed", "gone", 2, 99));
    EXPECT_EQ(m_area->Lines(0), QStringList({"Bob: to all", "Me: mine to all"}));
    EXPECT_EQ(m_area->Lines(7), QStringList({"Bob: just us", "Me: reply"}));
    EXPECT_EQ(m_area->Lines(9), QStringList({"Me: to Carl"}));
    EXPECT_EQ(m_area->PrivatePartners(), (std::vector<uint32_t>{7, 9})) << "a sender not in the roster opens nothing";
    EXPECT_EQ(m_area->PaneTitle(7), QStringLiteral("Bob")) << "tabs are named from the roster";
    // The public tab plus those of Bob and Carl; the line from id 99 added none.
    EXPECT_EQ(Tabs()->count(), 3);
    EXPECT_EQ(m_area->CurrentPartner(), 9u) << "a newly opened private tab comes to the front";
    EXPECT_FALSE(m_area->IsPaneBlinking(9));
    EXPECT_TRUE(CParticipantManager::GetInstance()->FindUser(7)->IsPrivateChatOpen());
    m_area->OnChatMessage(Received("Abe", "first in", 2, 1));
    EXPECT_EQ(m_area->Lines(1), QStringList({"Abe: first in"})) << "user id 1 is a peer like any other";
    // Tabs stand in the order they were opened: public 0, Bob 1, Carl 2, Abe 3. Closing index 3
    // must therefore leave 7 and 9.
    EXPECT_FALSE(m_area->TabHasNoCloseButton(3));
    m_area->CloseTab(3);
    EXPECT_EQ(m_area->PrivatePartners(), (std::vector<uint32_t>{7, 9}));
}

TEST_F(ChatAreaTest, UnreadTabsBlinkUntilSelectedAndFollowTheirTab)
{
    m_area->OpenPrivateChat(7);
    m_area->OpenPrivateChat(9);
    m_area->OpenPrivateChat(11);
    // Dora's tab was opened last and is in front, so a public line arrives in a hidden pane.
    m_area->OnChatMessage(Received("Bob", "public", 0, 7));
    EXPECT_TRUE(m_area->IsPaneBlinking(0));
    // The area marks the pane as blinking at once, but the tab changes with the timer, so the test
    // runs the event loop for up to 2 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return TabFlashing(0); }, 2000)) << "the 500 ms step makes it blink";
    m_area->SelectPane(0);
    EXPECT_FALSE(m_area->IsPaneBlinking(0));
    EXPECT_FALSE(TabFlashing(0));

    // Closing the second of three private tabs: the third still blinks at its new index.
    m_area->CloseTab(2);
    // Index 2 was Carl's, after public 0 and Bob 1. Dora moves from 3 to 2, so blink state tied to
    // an index would now be on the wrong tab.
    EXPECT_EQ(m_area->PrivatePartners(), (std::vector<uint32_t>{7, 11}));
    EXPECT_FALSE(CParticipantManager::GetInstance()->FindUser(9)->IsPrivateChatOpen());
    m_area->OnChatMessage(Received("Dora", "still here", 2, 11));
    EXPECT_TRUE(m_area->IsPaneBlinking(11));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TabFlashing(11); }, 2000));
    EXPECT_FALSE(TabFlashing(7));
}

TEST_F(ChatAreaTest, ThePublicTabCannotCloseAndAClosedConversationStartsEmpty)
{
    EXPECT_TRUE(m_area->TabHasNoCloseButton(0));
    // Asking to close the public tab is ignored, so one tab remains.
    m_area->CloseTab(0);
    EXPECT_EQ(Tabs()->count(), 1);
    m_area->OnChatMessage(Received("Bob", "first", 2, 7));
    EXPECT_FALSE(m_area->TabHasNoCloseButton(1));
    // The same question and request as window messages to the area: 1 means tab 0 has no close
    // button, and the close message with 1 shuts Bob's tab.
    EXPECT_EQ(SendMessage(m_area.get(), WM_TABEX_NOCLOSEBUTTON, 0, 0), 1);
    SendMessage(m_area.get(), WM_TABEX_CLOSETAB, 1, 0);
    EXPECT_TRUE(m_area->PrivatePartners().empty());
    EXPECT_EQ(m_area->CurrentPartner(), 0u);
    m_area->OnChatMessage(Received("Bob", "again", 2, 7));
    // The earlier line went with the closed pane; reopening does not bring it back.
    EXPECT_EQ(m_area->Lines(7), QStringList({"Bob: again"}));
}

TEST_F(ChatAreaTest, PanesSendThroughTheAreaWithTheirTypeAndPeer)
{
    Type(0, QStringLiteral("hello all"));
    EXPECT_TRUE(m_area->SendInput());
    // Opening the private chat brings it to the front, and SendInput takes its text from the front
    // pane, so the next line goes to Bob.
    m_area->OpenPrivateChat(7);
    Type(7, QStringLiteral("psst"));
    EXPECT_TRUE(m_area->SendInput());
    // The send before this one emptied the box.
    EXPECT_FALSE(m_area->SendInput()) << "an empty box sends nothing";
    ASSERT_EQ(m_sent.size(), 2u);
    EXPECT_EQ(m_sent[0]["messagetype"].AsInt(), 0);
    EXPECT_EQ(m_sent[0]["toID"].AsUInt(), 0u);
    EXPECT_EQ(m_sent[0]["message"].AsString(), "hello all");
    // The pane leaves the nickname empty in the record it sends.
    EXPECT_EQ(m_sent[0]["nickname"].AsString(), "");
    EXPECT_EQ(m_sent[1]["messagetype"].AsInt(), 2);
    EXPECT_EQ(m_sent[1]["toID"].AsUInt(), 7u);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    // The mask 3758096391 is 0xE0000007: size, colour and face, with bold, italic and underline.
    EXPECT_EQ(m_sent[1]["messageformat"].AsString().rfind("cbsize=116;dwmask=3758096391;", 0), 0u);
}

TEST_F(ChatAreaTest, ALineToAPeerWhoLeftIsNotSentAndStaysTyped)
{
    m_area->OpenPrivateChat(7);
    // The tab stays open after its peer has gone, so the check has to happen when the line is
    // sent.
    CParticipantManager::GetInstance()->RemoveUser(7);
    int told = 0;
    // Takes the place of the modal box, which would wait for a user, and counts how often it is
    // asked for.
    SetMessageBoxHandler([&](QWidget*, const QString&, const QString&, unsigned) {
        ++told;
        return IDOK;
    });
    Type(7, QStringLiteral("are you there?"));
    EXPECT_FALSE(m_area->SendInput());
    EXPECT_TRUE(m_sent.empty());
    EXPECT_EQ(told, 1) << "the user is told the peer has left";
    // The text must stay in the box, since the user has no other copy of it.
    EXPECT_EQ(m_area->Pane(7)->SendBox()->GetText(), QStringLiteral("are you there?"));
}

TEST_F(ChatAreaTest, RightsSwitchTheirPanesAndLaterPanesTakeTheCurrentRight)
{
    m_area->OpenPrivateChat(7);
    // The private right reaches panes already open and is kept for panes opened later; the public
    // pane has its own.
    m_area->EnablePrivateChat(false);
    EXPECT_TRUE(m_area->Pane(0)->InputEnabled()) << "the public pane keeps its own right";
    EXPECT_FALSE(m_area->Pane(7)->InputEnabled());
    m_area->OpenPrivateChat(9);
    EXPECT_FALSE(m_area->Pane(9)->InputEnabled()) << "a pane opened later takes the current right";
    Type(9, QStringLiteral("muted"));
    // Pane 9 is in front here, so this is the refusal of a private send; the public one follows
    // after SelectPane(0).
    EXPECT_FALSE(m_area->SendInput());
    m_area->EnablePublicChat(false);
    m_area->SelectPane(0);
    Type(0, QStringLiteral("muted too"));
    EXPECT_FALSE(m_area->SendInput());
    EXPECT_TRUE(m_sent.empty());
}

// Stands outside the fixture because the fixture's SetUp has already called Create, and this test
// needs an area that takes lines before that.
TEST(ChatAreaBeforeCreationTest, NoticesAndLinesGivenEarlyShowOnceCreated)
{
    EnsureControlTestApplication();
    AMFVariant param = AMFVariant::MakeObject();
    param["m_MeetBuddyID"] = 7;
    param["m_NickName"] = "Bob";
    CParticipantManager::GetInstance()->AddUser(std::make_unique<CParticipant>(param), false);
    {
        CExchangeAreaDlg area;
        area.ShowNotice(QString(), QStringLiteral("Connecting"));
        area.OnChatMessage(Received("Bob", "early", 2, 7));
        area.Create(nullptr, false);
        EXPECT_EQ(area.Notices(), QStringList({"Connecting"}));
        // A notice with an empty name appears in the public pane as bare text, with no "name: "
        // before it.
        EXPECT_EQ(area.Lines(0), QStringList({"Connecting"}));
        EXPECT_EQ(area.Lines(7), QStringList({"Bob: early"}));
        // Checks the widget's own text too, since a list of lines could be right while the box
        // stayed empty.
        EXPECT_TRUE(area.Pane(0)->ReceiveBox()->GetText().startsWith(QStringLiteral("Connecting")));
        EXPECT_EQ(area.Tabs()->count(), 2);
    }
    CParticipantManager::DestroyInstance();
}

} // namespace
