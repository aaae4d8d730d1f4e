// The sharing page and the chooser offscreen: what they ask of the media
// client and raise to their owner as the user shares, gives control, stops
// and watches, with the media client a recorder.
#include "CAppShareAreaDlg.h"
#include "CAppshareDlg.h"
#include "LanguageTexts.h"
#include "MediaClientRecorder.h"
#include "WidgetTestApplication.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes down the page's intents.
class IntentLog : public CSignalReceiver
{
public:
    // Connects to the page's two signals and writes both into one log, so tests can check the
    // order between them as well as their arguments.
    explicit IntentLog(CAppShareAreaDlg& page)
    {
        page.m_sigShareToggled.Connect(this, &IntentLog::OnToggled);
        page.m_sigRemoteControl.Connect(this, &IntentLog::OnRemoteControl);
    }
    void OnToggled(bool start) { log.push_back(start ? "start" : "stop"); }
    void OnRemoteControl(uint32_t user, bool locked)
    {
        log.push_back("RemoteControl " + std::to_string(user) + (locked ? " true" : " false"));
    }
    std::vector<std::string> log;
};

// A media client with two windows to share.
class WindowsClient : public MediaClientRecorder
{
public:
    // The two handles and names are fixed so that the chooser tests can tell which row a result
    // came from. One name is not ASCII, which also checks that the text survives the conversion to
    // QString.
    AMFVariant GetShareableWindows() override
    {
        AMFVariant windows = AMFVariant::MakeArray();
        AMFVariant editor = AMFVariant::MakeObject();
        editor["hWnd"] = 0x400007u;
        editor["Name"] = "Editor";
        windows.PushToArray(editor);
        AMFVariant terminal = AMFVariant::MakeObject();
        terminal["hWnd"] = 0x600001u;
        terminal["Name"] = "终端";
        windows.PushToArray(terminal);
        return windows;
    }
};

// Builds the message that announces another participant's share. The port is deliberately above 16
// bits: 70000 & 0xFFFF is 4464, so a test can see that the page cuts it down.
AMFVariant Announcement(unsigned shareType)
{
    AMFVariant body = AMFVariant::MakeObject();
    body["m_host"] = "127.0.0.1";
    body["m_port"] = 70000u;
    body["m_HostID"] = 42u;
    body["m_SessionID"] = "1001";
    body["m_ShareType"] = shareType;
    return body;
}

class ShareDlgTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The language is loaded once for the suite; the expected texts "Fast" and "Region
        // Sharing" depend on it being en_US.
        if (WidgetTestApplication::Ensure("avpanels_share_tests"))
            WidgetTestApplication::LoadLanguage("en_US");
    }
    void SetUp() override
    {
        page.m_localUserId = [] { return 7u; };
        // The picker reads the member when it is called, so a test can change picked after SetUp
        // and before the click.
        page.m_pickUser = [this](QWidget*) { return picked; };
        page.Create(nullptr, false);
        page.resize(900, 500);
        // Gives the page the control right, which the share buttons need in order to be enabled.
        page.OnControlStatusChanged(1);
    }
    QAbstractButton* Button(int id) { return page.GetControl<QAbstractButton>(id); }
    std::vector<std::string> Operations() const { return client.Operations(); }

    // The order of these members matters: the page holds a pointer to the client and the log
    // connects to the page's signals, so each is built after what it uses and destroyed before it.
    WindowsClient client;
    CAppShareAreaDlg page{&client};
    IntentLog intents{page};
    uint32_t picked = 9;
};

TEST_F(ShareDlgTest, ShareButtonAsksTheOwnerAndACancelledChooserReturnsToIdle)
{
    Button(IDC_APPSHARE_SHARE)->click();
    EXPECT_EQ(intents.log, std::vector<std::string>{"start"});
    // An empty name with kind -1 is how the owner reports that the chooser was cancelled.
    page.SetLocalShare(QString(), -1);
    EXPECT_FALSE(page.m_bShareActive);
    EXPECT_FALSE(Button(IDC_APPSHARE_DESKTOP)->isHidden());
    EXPECT_FALSE(Button(IDC_APPSHARE_SHARE)->isHidden());
    // The Share button only raises an intent; the media client is not called.
    EXPECT_TRUE(Operations().empty());
}

TEST_F(ShareDlgTest, BoxesSendTheRateAndColourChosenAndALanguageSwitchSendsNothing)
{
    page.SetLocalShare(QStringLiteral("Editor"), 1);
    auto* rates = page.GetControl<QComboBox>(IDC_APPSHARE_FPS);
    auto* colours = page.GetControl<QComboBox>(IDC_APPSHARE_COLOR);
    EXPECT_FALSE(rates->isHidden());
    rates->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it by hand.
    Q_EMIT rates->activated(3);
    colours->setCurrentIndex(1);
    Q_EMIT colours->activated(1);
    const std::vector<MediaCall> calls = client.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, "SetShareFrameRate");
    EXPECT_EQ(calls[0].arguments[0u].AsInt(), 20);
    EXPECT_EQ(calls[1].operation, "SetShareColorMode");
    EXPECT_FALSE(calls[1].arguments[0u].AsBool()) << "16 bits";
    page.ApplyLanguage();
    EXPECT_EQ(rates->currentIndex(), 3);
    EXPECT_EQ(colours->currentIndex(), 0);
    // Still the two calls from before: refilling the boxes for the new language must not look like
    // a choice by the user.
    EXPECT_EQ(client.Calls().size(), 2u);
}

TEST_F(ShareDlgTest, StoppingWhileControlIsGivenTakesItBackFirst)
{
    page.SetLocalShare(QStringLiteral("Editor"), 1);
    Button(IDC_APPSHARE_CONTROL)->click();
    EXPECT_TRUE(page.m_bControlGranted);
    Button(IDC_APPSHARE_SHARE)->click();
    // The flag means locked, so false gives control to user 9 and true takes it back. The return
    // has to come before "stop", and the page does it without being asked.
    EXPECT_EQ(intents.log, (std::vector<std::string>{"RemoteControl 9 false", "RemoteControl 9 true", "stop"}));
    EXPECT_FALSE(page.m_bControlGranted);
    EXPECT_FALSE(page.m_bShareActive);
}

TEST_F(ShareDlgTest, ACancelledPickerGivesNothing)
{
    // User 0 stands for a cancelled picker.
    picked = 0;
    page.SetLocalShare(QStringLiteral("Editor"), 1);
    Button(IDC_APPSHARE_CONTROL)->click();
    EXPECT_FALSE(page.m_bControlGranted);
    EXPECT_TRUE(intents.log.empty());
}

// Unlike the Share button, this one calls the media client directly. The share counts as active at
// once, but the Share button stays disabled until EnableShareButtons(true).
TEST_F(ShareDlgTest, TheDesktopButtonCapturesTheDesktopAndWaitsForTheAnnouncement)
{
    Button(IDC_APPSHARE_DESKTOP)->click();
    EXPECT_EQ(Operations(), std::vector<std::string>{"StartScreenCapture"});
    EXPECT_EQ(client.Calls()[0].arguments[1u].AsUInt(), 0u) << "the whole desktop";
    EXPECT_TRUE(page.m_bShareActive);
    EXPECT_FALSE(Button(IDC_APPSHARE_SHARE)->isEnabled());
    EXPECT_TRUE(page.GetDlgItem(IDC_APPSHARE_FPS)->isHidden()) << "a desktop stream has no rate";
    page.EnableShareButtons(true);
    EXPECT_TRUE(Button(IDC_APPSHARE_SHARE)->isEnabled());
}

// Runs the same page through both share types in turn, so the second round also shows that
// StopViewing left nothing behind from the first.
TEST_F(ShareDlgTest, AnAnnouncedShareIsWatchedByItsTypeAndLeftTheSameWay)
{
    struct Case {
        unsigned type;
        std::vector<std::string> operations;
    };
    const Case cases[] = {{1, {"JoinAppShare", "LeaveAppShare"}}, {0, {"PlayVideo", "StopVideo"}}};
    for (const Case& c : cases) {
        // The recorder is shared by both rounds; without this, the second round would also hold
        // the first one's calls.
        client.ClearCalls();
        page.StartViewing(Announcement(c.type));
        EXPECT_EQ(page.GetHostId(), 42u);
        EXPECT_TRUE(page.GetDlgItem(IDC_APPSHARE_SHARE)->isHidden());
        const MediaCall start = client.Calls().front();
        if (c.type == 1) {
            // The announcement carries the session as the string "1001"; the client gets it as a
            // number.
            EXPECT_EQ(start.arguments[0u].AsInt(), 1001);
            EXPECT_EQ(start.arguments[2u].AsUInt(), 7u) << "the local user";
            EXPECT_EQ(start.arguments[4u].AsUInt(), 70000u & 0xFFFFu);
        } else {
            // The stream name is built from the announced host id, 42.
            EXPECT_EQ(start.arguments[1u].AsString(), "liveV42-10000");
        }
        page.StopViewing();
        EXPECT_EQ(Operations(), c.operations) << c.type;
        EXPECT_EQ(page.GetHostId(), 0u);
        EXPECT_FALSE(page.m_bShareActive);
    }
}

TEST_F(ShareDlgTest, LosingTheControlRightStopsTheOwnShareAndGreysTheButtons)
{
    page.SetLocalShare(QStringLiteral("Editor"), 1);
    page.OnControlStatusChanged(0);
    page.StopSharing();
    // The log holds a single "stop" after both calls, so losing the right and stopping the share
    // do not raise the intent twice.
    EXPECT_EQ(intents.log, std::vector<std::string>{"stop"});
    EXPECT_FALSE(Button(IDC_APPSHARE_SHARE)->isEnabled());
    EXPECT_FALSE(Button(IDC_APPSHARE_DESKTOP)->isEnabled());
}

// The status arrives before Create has made any controls, so the page has to remember it and apply
// it when the buttons exist.
TEST_F(ShareDlgTest, TheControlRightThatCameBeforeThePageWasMadeStillCounts)
{
    CAppShareAreaDlg early(&client);
    early.OnControlStatusChanged(1);
    early.Create(nullptr, false);
    EXPECT_TRUE(early.GetDlgItem(IDC_APPSHARE_SHARE)->isEnabled());
    EXPECT_TRUE(early.GetDlgItem(IDC_APPSHARE_DESKTOP)->isEnabled());
}

// Kind 0 offers no control button and the status text explains why; kind 1 has the button and
// drops the explanation.
TEST_F(ShareDlgTest, AnOwnShareWithoutControlSaysWhichShareHasIt)
{
    auto status = [this] { return page.m_ViewDlg.GetControl<QLabel>(CViewDlg::IDC_VIEW_STATUS)->text(); };
    page.SetLocalShare(QStringLiteral("Editor"), 0);
    EXPECT_TRUE(status().contains(QStringLiteral("\"Fast\""))) << status().toStdString();
    // The page itself is never shown here, so isVisible() would be false for every child.
    // isVisibleTo asks whether the button would show if the page did.
    EXPECT_FALSE(page.GetDlgItem(IDC_APPSHARE_CONTROL)->isVisibleTo(&page));
    page.OnLocalShareStopped();
    page.SetLocalShare(QStringLiteral("Editor"), 1);
    EXPECT_FALSE(status().contains(QStringLiteral("Fast"))) << "the control button is there: nothing to say";
    EXPECT_TRUE(page.GetDlgItem(IDC_APPSHARE_CONTROL)->isVisibleTo(&page));
}

class ChooserTest : public ShareDlgTest
{
protected:
    // This replaces ShareDlgTest::SetUp without calling it, so the inherited page is built but
    // never created. The message hook collects the texts, as a real box would block the test.
    void SetUp() override
    {
        chooser.m_showMessage = [this](QWidget*, const QString& text) { messages.push_back(text.toStdString()); };
        chooser.Create(nullptr, false);
    }
    CAppshareDlg chooser{&client};
    std::vector<std::string> messages;
};

TEST_F(ChooserTest, ListsTheDesktopFirstAndTheLowQualityIsKindOneInAnyOrder)
{
    // The desktop plus the client's two windows.
    ASSERT_EQ(chooser.List()->topLevelItemCount(), 3);
    EXPECT_EQ(chooser.List()->topLevelItem(0)->text(0), g_MRC_APP_desktop);
    EXPECT_EQ(chooser.List()->topLevelItem(2)->text(0), QStringLiteral("终端"));
    auto* quality = chooser.GetControl<QComboBox>(CAppshareDlg::IDC_CHOOSER_QUALITY);
    EXPECT_EQ(quality->itemText(0), g_APP_lable_TypeHigh) << "kept in the order added";
    chooser.List()->setCurrentItem(chooser.List()->topLevelItem(2));
    // The quality is looked up by its item data, so the check doesn't depend on where the text
    // stands in the box.
    quality->setCurrentIndex(quality->findData(kShareProgramLow));
    chooser.OnOK();
    EXPECT_EQ(chooser.m_nShareKind, kShareProgramLow);
    // The handle belongs to row 2, which shows that list rows and result rows stay in step.
    EXPECT_EQ(chooser.m_hShareWnd, 0x600001u);
    EXPECT_EQ(chooser.m_strShareName, QStringLiteral("终端"));
}

TEST_F(ChooserTest, TheRegionButtonSpeaksTheLanguage)
{
    EXPECT_EQ(chooser.GetControl<QAbstractButton>(CAppshareDlg::IDC_CHOOSER_REGION)->text(), QStringLiteral("Region Sharing"));
}

TEST_F(ChooserTest, WithoutASelectionItSaysSoAndStaysOpen)
{
    // Shown first, since the check below that it stayed open would fail for a dialog that never
    // was visible.
    chooser.show();
    chooser.OnOK();
    EXPECT_EQ(messages, std::vector<std::string>{kChooserNoSelection});
    EXPECT_TRUE(chooser.isVisible());
}

TEST_F(ChooserTest, ARegionIsKindTwoWhateverIsSelected)
{
    // A real window is selected on purpose: the region result must still carry window 0 and no
    // name, and must not ask for a selection.
    chooser.List()->setCurrentItem(chooser.List()->topLevelItem(1));
    chooser.ChooseRegion(true);
    EXPECT_FALSE(chooser.GetDlgItem(CAppshareDlg::IDC_CHOOSER_LIST)->isEnabled());
    chooser.OnOK();
    EXPECT_EQ(chooser.m_nShareKind, kShareRegion);
    EXPECT_EQ(chooser.m_hShareWnd, 0u);
    EXPECT_TRUE(chooser.m_strShareName.isEmpty());
    EXPECT_TRUE(messages.empty());
}

} // namespace
