// The chat area on real widgets offscreen: where a record's line lands, what
// the input line sends, private tabs and their blinking, and that peer text
// is shown as text.

#include "CExchangeAreaDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "ChatLineText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

AMFVariant Received(const char* nickname, const char* message, int type, uint32_t sender, const char* format = "")
{
    AMFVariant record = AMFVariant::MakeObject();
    record["nickname"] = nickname;
    record["message"] = message;
    record["messageformat"] = format;
    record["messagetype"] = type;
    record["meetbuddyID"] = sender;
    return record;
}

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

class ChatAreaTest : public ::testing::Test, public CSignalReceiver
{
protected:
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "chatarea";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }

    void SetUp() override
    {
        m_area = std::make_unique<CExchangeAreaDlg>();
        m_area->Create(nullptr, false);
        m_area->resize(320, 240);
        m_area->show();
        m_area->m_sigSend.Connect(this, &ChatAreaTest::OnSend);
    }

    void TearDown() override
    {
        m_area.reset();
        CParticipantManager::DestroyInstance();
    }

    void OnSend(AMFVariant record) { m_sent.push_back(record); }

    QLineEdit* Input() const { return m_area->GetControl<QLineEdit>(CExchangeAreaDlg::IDC_CHAT_INPUT); }
    QTabBar* Tabs() const { return m_area->GetControl<QTabBar>(CExchangeAreaDlg::IDC_CHAT_TABS); }

    std::unique_ptr<CExchangeAreaDlg> m_area;
    std::vector<AMFVariant> m_sent;
};

TEST(ChatLineTextTest, ColourComesOnlyFromAWholeNumericKey)
{
    const std::string broadcast = std::string("cbsize=116;dwmask=3758096399;dweffects=0;yheight=180;yoffset=0;"
                                              "crtestcolor=255;bcharset=1;bpitchandfamily=2;szfacename=")
        + "\xCB\xCE\xCC\xE5;";
    const struct
    {
        std::string format;
        std::optional<COLORREF> colour;
    } cases[] = {
        {broadcast, 255u},
        {"crtestcolor=16711680", 0xFF0000u},
        {"yheight=180;crtestcolor=0", 0u},
        {"", std::nullopt},
        {"yheight=180", std::nullopt},
        {"xcrtestcolor=255;", std::nullopt},
        {"crtestcolor=;", std::nullopt},
        {"crtestcolor=red;", std::nullopt},
        {"crtestcolor=12x;", std::nullopt},
        {"crtestcolor=16777216", std::nullopt},
        {"crtestcolor=-1", std::nullopt},
        {"crtestcolor=99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChatLineText::Colour(c.format), c.colour) << c.format;
    EXPECT_EQ(ChatLineText::Line(Received("Bob", "hello", 0, 7)), QStringLiteral("Bob: hello"));
}

TEST_F(ChatAreaTest, RecordsLandInThePaneOfTheirTypeAndPartner)
{
    m_area->OnChatMessage(Received("Bob", "to all", 0, 7));
    m_area->OnChatMessage(Own("mine to all", 0, 0));
    m_area->OnChatMessage(Received("Bob", "a question", 1, 7));
    m_area->OnChatMessage(Received("Bob", "just us", 2, 7));
    m_area->OnChatMessage(Own("reply", 2, 7));
    m_area->OnChatMessage(Own("to Carl", 2, 9));
    m_area->OnChatMessage(Received("Nobody", "no partner", 2, 0));
    m_area->OnChatMessage(Received("Bob", "", 0, 7));

    EXPECT_EQ(m_area->Lines(0), QStringList({"Bob: to all", "Me: mine to all", "Bob: "}));
    EXPECT_EQ(m_area->Lines(7), QStringList({"Bob: just us", "Me: reply"}));
    EXPECT_EQ(m_area->Lines(9), QStringList({"Me: to Carl"}));
    EXPECT_EQ(m_area->PrivatePartners(), (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(m_area->PaneTitle(7), QStringLiteral("Bob")) << "a received line names its tab after the sender";
    EXPECT_EQ(Tabs()->count(), 3);
    EXPECT_EQ(m_area->CurrentPartner(), 0u) << "a private line never takes the selection";
    EXPECT_TRUE(m_area->IsPaneBlinking(7));
    m_area->SelectPane(7);
    EXPECT_FALSE(m_area->IsPaneBlinking(7)) << "selecting the tab stops its blinking";
    EXPECT_TRUE(m_area->IsPaneBlinking(9));
    m_area->OnChatMessage(Received("Bob", "seen at once", 2, 7));
    EXPECT_FALSE(m_area->IsPaneBlinking(7)) << "the selected pane does not blink";
}

TEST_F(ChatAreaTest, PeerTextIsShownAsTextInTheFormatsColour)
{
    m_area->OnChatMessage(Received("<b>Eve</b>", "<img src=\"file:///etc/passwd\">&amp;", 0, 5, "crtestcolor=255;"));
    QCoreApplication::processEvents();
    auto* pane = m_area->GetControl<QPlainTextEdit>(CExchangeAreaDlg::IDC_PUBLIC_PANE);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->toPlainText(), QStringLiteral("<b>Eve</b>: <img src=\"file:///etc/passwd\">&amp;"));
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::EndOfBlock);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
}

TEST_F(ChatAreaTest, TheInputSendsTheRecordOfTheCurrentPaneOnce)
{
    const struct
    {
        uint32_t pane;
        const char* text;
        bool sent;
        int type;
    } cases[] = {
        {0, "hello all", true, 0},
        {12, "hello twelve", true, 2},
        {0, "", false, 0},
        {0, "   ", false, 0},
    };
    for (const auto& c : cases) {
        m_sent.clear();
        if (c.pane != 0)
            m_area->OpenPrivateChat(c.pane);
        else
            m_area->SelectPane(0);
        Input()->setFocus();
        Input()->setText(QString::fromUtf8(c.text));
        QTest::keyClick(Input(), Qt::Key_Return);
        ASSERT_EQ(m_sent.size(), c.sent ? 1u : 0u) << c.text;
        if (!c.sent)
            continue;
        const AMFVariant& record = m_sent.front();
        EXPECT_EQ(record["message"].AsString(), c.text);
        EXPECT_EQ(record["messageformat"].AsString(), "");
        EXPECT_EQ(record["messagetype"].AsInt(), c.type);
        EXPECT_EQ(record["toID"].AsUInt(), c.pane);
        EXPECT_EQ(record.MemberCount(), 4u);
        EXPECT_TRUE(Input()->text().isEmpty()) << "a sent line leaves the input";
    }
    m_sent.clear();
    Input()->setText(QStringLiteral("by button"));
    m_area->GetControl<QPushButton>(CExchangeAreaDlg::IDC_CHAT_SEND)->click();
    EXPECT_EQ(m_sent.size(), 1u);
}

TEST_F(ChatAreaTest, ARevokedChatRightSendsNothingFromItsPanes)
{
    m_area->EnablePublicChat(false);
    Input()->setText(QStringLiteral("muted"));
    m_area->SendInput();
    EXPECT_TRUE(m_sent.empty());
    EXPECT_FALSE(Input()->isEnabled());

    m_area->OpenPrivateChat(4);
    EXPECT_TRUE(Input()->isEnabled()) << "the private right still holds";
    m_area->SendInput();
    EXPECT_EQ(m_sent.size(), 1u);
    m_area->EnablePrivateChat(false);
    Input()->setText(QStringLiteral("muted too"));
    m_area->SendInput();
    EXPECT_EQ(m_sent.size(), 1u);
}

TEST_F(ChatAreaTest, OpeningAPrivateChatSelectsOneTabNamedFromTheRoster)
{
    AMFVariant param = AMFVariant::MakeObject();
    param["m_MeetBuddyID"] = 31;
    param["m_NickName"] = "Carl";
    CParticipantManager::GetInstance()->AddUser(std::make_unique<CParticipant>(param), false);
    m_area->OpenPrivateChat(31);
    m_area->SelectPane(0);
    m_area->OpenPrivateChat(31);
    m_area->OpenPrivateChat(0);
    EXPECT_EQ(m_area->PrivatePartners(), (std::vector<uint32_t>{31}));
    EXPECT_EQ(m_area->CurrentPartner(), 31u);
    EXPECT_EQ(m_area->PaneTitle(31), QStringLiteral("Carl"));
    EXPECT_EQ(Tabs()->tabText(1), QStringLiteral("Carl"));
    m_area->OpenPrivateChat(32);
    EXPECT_EQ(m_area->PaneTitle(32), QStringLiteral("32")) << "an unknown partner shows under its id";
}

TEST_F(ChatAreaTest, AFloodKeepsOnlyTheNewestLinesOfAPane)
{
    for (int i = 0; i < CExchangeAreaDlg::kMaxPaneLines + 10; ++i)
        m_area->OnChatMessage(Received("Bob", std::to_string(i).c_str(), 0, 7));
    QCoreApplication::processEvents();
    const QStringList lines = m_area->Lines(0);
    ASSERT_EQ(lines.size(), CExchangeAreaDlg::kMaxPaneLines);
    EXPECT_EQ(m_area->ShownLineCount(0), CExchangeAreaDlg::kMaxPaneLines + 10);
    EXPECT_EQ(lines.front(), QStringLiteral("Bob: 10"));
    auto* pane = m_area->GetControl<QPlainTextEdit>(CExchangeAreaDlg::IDC_PUBLIC_PANE);
    EXPECT_EQ(pane->document()->blockCount(), CExchangeAreaDlg::kMaxPaneLines);
    EXPECT_EQ(pane->document()->firstBlock().text(), QStringLiteral("Bob: 10"));
}

// Lines that come together reach the views together, at the next turn of the
// event loop, each in order and in its own colour, in every pane they went to.
TEST_F(ChatAreaTest, ABurstShowsTogetherInOrderAtTheNextTurn)
{
    m_area->OnChatMessage(Received("Bob", "first", 0, 7));
    QCoreApplication::processEvents();
    ASSERT_EQ(m_area->ShownLineCount(0), 1);

    for (int i = 0; i < 50; ++i)
        m_area->OnChatMessage(Received("Bob", std::to_string(i).c_str(), i % 2 == 0 ? 0 : 2, 7, i == 10 ? "crtestcolor=255;" : ""));
    m_area->ShowNotice(QString(), QStringLiteral("notice"));
    EXPECT_EQ(m_area->ShownLineCount(0), 1) << "nothing shown before the event loop turns";
    EXPECT_EQ(m_area->Lines(0).size(), 27) << "the lines themselves are kept at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(m_area->ShownLineCount(0), 27);
    EXPECT_EQ(m_area->ShownLineCount(7), 25);

    auto* pane = m_area->GetControl<QPlainTextEdit>(CExchangeAreaDlg::IDC_PUBLIC_PANE);
    QStringList shown;
    for (QTextBlock block = pane->document()->firstBlock(); block.isValid(); block = block.next())
        shown << block.text();
    EXPECT_EQ(shown, m_area->Lines(0));
    EXPECT_EQ(shown.back(), QStringLiteral("notice"));
    const QTextBlock red = pane->document()->findBlockByNumber(6); // "Bob: 10"
    ASSERT_EQ(red.text(), QStringLiteral("Bob: 10"));
    EXPECT_EQ(red.begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(red.next().begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
}

TEST(ChatAreaBeforeCreationTest, NoticesAndLinesGivenEarlyShowOnceCreated)
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "chatarea";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    CExchangeAreaDlg area;
    area.ShowNotice(QString(), QStringLiteral("Connecting"));
    area.OnChatMessage(Received("Bob", "early", 2, 7));
    area.Create(nullptr, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(area.Notices(), QStringList({"Connecting"}));
    EXPECT_EQ(area.ShownLineCount(0), 1) << "an early line counts once";
    EXPECT_EQ(area.GetControl<QPlainTextEdit>(CExchangeAreaDlg::IDC_PUBLIC_PANE)->toPlainText(), QStringLiteral("Connecting"));
    EXPECT_EQ(area.Lines(7), QStringList({"Bob: early"}));
    EXPECT_EQ(area.GetControl<QTabBar>(CExchangeAreaDlg::IDC_CHAT_TABS)->count(), 2);
}

} // namespace
