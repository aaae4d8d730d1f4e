// The window's side of media sharing, the recorded-meeting page and local
// recording without the window: what each panel's action asks of the media
// client and sends through the door, with the media client a recorder and
// the record dialogs answered as a user would.
#include "AMFVariant.h"
#include "CListCtrlEx.h"
#include "CMediaDlg.h"
#include "CRecordAddrDlg.h"
#include "CRecordDlg.h"
#include "CVodDlg.h"
#include "MediaClientRecorder.h"
#include "LanguageTexts.h"
#include "MediaController.h"
#include "MessageBoxCapture.h"
#include "ServerDoor.h"
#include "WidgetTestApplication.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MediaControllerTest : public testing::Test
{
protected:
    // Runs once for each suite, and so again for LocalRecordTest, which inherits it. The texts are
    // loaded only when Ensure returns true.
    static void SetUpTestSuite()
    {
        if (WidgetTestApplication::Ensure("meeting_window_media_tests"))
            WidgetTestApplication::LoadLanguage("en_US");
    }
    // Called while the controller member is being initialised, so whatever these functions use
    // must be declared above it. They capture the fixture itself, which outlives the controller.
    MediaController::Window MakeWindow()
    {
        MediaController::Window window;
        window.mediaClient = [this] { return &client; };
        window.isChairman = [this] { return chairman; };
        window.webBaseUrl = [] { return std::string("http://127.0.0.1:8080"); };
        window.meetingId = [] { return std::string("1002"); };
        window.showRecording = [this](bool on) { marks.push_back(on); };
        window.requestRecordList = [this] { ++listRequests; };
        return window;
    }
    // The server calls the door sent, with the item's name for bus calls.
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> names;
        for (const auto& [function, parameters] : sent) {
            // Both bus calls carry the item as their second parameter, so its name is added,
            // giving for example "Remote_PubMsg VODPlayerMsg". Other calls are listed by function
            // name alone.
            const bool item = function == "Remote_PubMsg" || function == "Remote_DelMsg";
            names.push_back(function + (item ? " " + parameters[1u]["name"].AsString() : std::string()));
        }
        return names;
    }
    // Every media-client operation but the sink's own set-up.
    std::vector<std::string> Operations() const { return client.Operations(); }

    // Declared first and so destroyed last, after the controller that was handed it for the
    // recorded-meeting page.
    QWidget area;
    MediaClientRecorder client;
    std::vector<std::pair<std::string, AMFVariant>> sent;
    // The door delivers by appending to sent, which is why sent is declared before it.
    ServerDoor door{[this](const std::string& function, const AMFVariant& parameters) {
        sent.emplace_back(function, parameters);
    }};
    bool chairman = true;
    // One entry for each showRecording call, in order, so a test sees repeated or missing marks as
    // well as the last state.
    std::vector<bool> marks;
    int listRequests = 0;
    // Declared last because its initialiser takes the door and MakeWindow's functions; it is also
    // the first member destroyed, while everything it refers to still exists.
    MediaController controller{door, MakeWindow()};
};

TEST_F(MediaControllerTest, ThePanelsButtonsDriveTheMediaClientAndClosingOnlyHides)
{
    CMediaDlg* panel = controller.MediaPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible()) << "made hidden; the top bar shows it";
    // Replaces the file chooser, so the click on Open returns at once with a path and waits for no
    // user.
    panel->m_chooseFile = [](QWidget*) { return QStringLiteral("/home/ann/clip.MP4"); };
    panel->show();
    auto click = [&](int id) { panel->GetControl<QAbstractButton>(id)->click(); };
    click(CMediaDlg::IDC_OPEN);
    controller.SetMediaDuration(3725);
    click(CMediaDlg::IDC_PLAY);
    // The same button pauses and then resumes, depending on the panel's state, so the two clicks
    // record different operations.
    click(CMediaDlg::IDC_PLAY);
    // triggerAction goes the way of a user's page step and emits actionTriggered, which setValue
    // does not.
    panel->GetControl<QAbstractSlider>(CMediaDlg::IDC_PROGRESS)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    panel->close();
    EXPECT_FALSE(panel->isVisible());
    // Closing has only hidden the panel, so its button still exists, and click() works on a hidden
    // button as long as it is enabled.
    click(CMediaDlg::IDC_STOP);
    const std::vector<std::string> expected = {"StartMediaShare", "PauseMediaShare", "ResumeMediaShare",
                                               "SeekMediaShare", "StopMediaShare"};
    EXPECT_EQ(Operations(), expected);
    // The path must arrive unchanged, with its folder and the upper-case extension.
    EXPECT_EQ(client.Calls().front().arguments[0u].AsString(), "/home/ann/clip.MP4");
}

// A file the media client cannot open: the panel says it cannot be played
// and stays idle, with nothing to pause or stop and nothing polled.
TEST_F(MediaControllerTest, AFileTheMediaClientCannotOpenLeavesThePanelIdleAndSaysSo)
{
    CMediaDlg* panel = controller.MediaPanel();
    panel->m_chooseFile = [](QWidget*) { return QStringLiteral("/home/ann/no moov.mp4"); };
    panel->show();
    // The recorder still lists the StartMediaShare call but refuses it, which is why that
    // operation is expected below.
    client.m_bMediaShareOpens = false;
    MessageBoxCapture boxes;
    panel->GetControl<QAbstractButton>(CMediaDlg::IDC_OPEN)->click();
    ASSERT_EQ(boxes.Texts().size(), 1);
    // The message names the file without its folder.
    EXPECT_EQ(boxes.Texts()[0], g_strMediaCannotPlay.arg(QStringLiteral("no moov.mp4")));
    EXPECT_FALSE(panel->m_bPlaying);
    EXPECT_FALSE(panel->GetDlgItem(CMediaDlg::IDC_PLAY)->isEnabled());
    EXPECT_FALSE(panel->GetDlgItem(CMediaDlg::IDC_STOP)->isEnabled());
    EXPECT_EQ(panel->GetControl<QLabel>(CMediaDlg::IDC_END_TIME)->text(), QStringLiteral("00:00:00"));
    // No poll follows a refused start.
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(1300);
    // Events are processed during the 1300 ms, so a poll timer of about a second would get its
    // chance to fire and show up among the operations.
    while (wait.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Operations(), std::vector<std::string>{"StartMediaShare"});

    // A playable file after it starts as before.
    client.m_bMediaShareOpens = true;
    panel->GetControl<QAbstractButton>(CMediaDlg::IDC_OPEN)->click();
    EXPECT_TRUE(panel->m_bPlaying);
    EXPECT_TRUE(panel->GetDlgItem(CMediaDlg::IDC_STOP)->isEnabled());
    // Still the one box from the refused file: the successful start adds none.
    EXPECT_EQ(boxes.Texts().size(), 1);
}

TEST_F(MediaControllerTest, ReportedLengthsAndPositionsShowClampedInThePanel)
{
    CMediaDlg* panel = controller.MediaPanel();
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as 01:02:05. Negative values show as
    // zero, and the last length is far beyond 32 bits.
    const struct
    {
        int64_t duration;
        int64_t position;
        const char* end;
        const char* now;
    } cases[] = {
        {3725, 65, "01:02:05", "00:01:05"},
        {-5, -1, "00:00:00", "00:00:00"},
        {int64_t(1) << 40, 0, "", "00:00:00"},
    };
    for (const auto& c : cases) {
        controller.SetMediaDuration(c.duration);
        controller.SetMediaPosition(c.position);
        // Holds for every row, including the oversized length, for which no exact end label is
        // expected.
        EXPECT_GE(panel->m_nDuration, 0) << c.duration;
        if (*c.end)
            EXPECT_EQ(panel->GetControl<QLabel>(CMediaDlg::IDC_END_TIME)->text(), QString::fromLatin1(c.end));
        EXPECT_EQ(panel->GetControl<QLabel>(CMediaDlg::IDC_NOW_TIME)->text(), QString::fromLatin1(c.now));
    }
}

TEST_F(MediaControllerTest, TheRecordedMeetingPagesStartAndStopGoThroughTheDoorForTheChairmanOnly)
{
    CVodDlg* page = controller.VodPage(&area);
    // Navigation is replaced by a function that does nothing, so starting playback loads no page.
    page->m_navigate = [](QWidget*, const QString&) {};
    AMFVariant rows = AMFVariant::MakeArray();
    AMFVariant row = AMFVariant::MakeObject();
    row["name"] = std::string("Kick-off");
    row["id"] = std::string("7");
    row["duration"] = std::string("59000");
    rows.PushToArray(row);
    page->SetRecordList(rows);

    chairman = false;
    PostMessage(page, WM_LISTEX_DOWNFILE, 0, 0);
    // The message is only posted, so the handler runs here. Without this step sent would be empty
    // whoever had clicked, and the check would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sent.empty()) << "a participant's start click does nothing";

    chairman = true;
    PostMessage(page, WM_LISTEX_DOWNFILE, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->IsPlaying());
    // Stop deletes the item that the start published, so the two bus calls name the same item.
    page->GetControl<QAbstractButton>(CVodDlg::IDC_STOP)->click();
    EXPECT_FALSE(page->IsPlaying());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Remote_PubMsg VODPlayerMsg", "Remote_DelMsg VODPlayerMsg"}));
    // The row holds the id as the text "7", and the published item carries it as the number 7.
    EXPECT_EQ(sent.front().second[1u]["body"].AsInt(), 7);

    // Refresh asks the window for the list; a failed reply frees it again.
    page->GetControl<QAbstractButton>(CVodDlg::IDC_REFRESH)->click();
    EXPECT_EQ(listRequests, 1);
    EXPECT_FALSE(page->GetDlgItem(CVodDlg::IDC_REFRESH)->isEnabled());
    // The refresh click disabled the button until a reply comes, so a failed reply has to enable
    // it or the user could not ask again.
    controller.OnRecordListFailed();
    EXPECT_TRUE(page->GetDlgItem(CVodDlg::IDC_REFRESH)->isEnabled());
}

TEST_F(MediaControllerTest, TheBusItemPlaysOnEveryPageAndItsDeletionReturnsToTheList)
{
    CVodDlg* page = controller.VodPage(&area);
    QString shown;
    page->m_navigate = [&](QWidget*, const QString& url) { shown = url; };
    chairman = false;
    controller.OnPlayerItem(9);
    EXPECT_TRUE(page->IsPlaying());
    // The address joins webBaseUrl, the item's record id and meetingId from the Window functions.
    EXPECT_EQ(shown, QStringLiteral("http://127.0.0.1:8080/static/flex/VODPlayer.swf?recordid=9&meetingid=1002"));
    EXPECT_FALSE(page->GetDlgItem(CVodDlg::IDC_STOP)->isEnabled());
    // A record id of 0 stands for the deleted item: playback ends and the page goes to
    // about:blank.
    controller.OnPlayerItem(0);
    EXPECT_FALSE(page->IsPlaying());
    EXPECT_EQ(shown, QStringLiteral("about:blank"));
    // Following the bus item must not publish it again, neither when playback starts nor when it
    // ends.
    EXPECT_TRUE(sent.empty());
}

TEST_F(MediaControllerTest, AnEndedServerRecordingIsListedWithoutRefresh)
{
    controller.OnServerRecordingEnded();
    EXPECT_EQ(listRequests, 0) << "no page yet: nothing to refresh";
    CVodDlg* page = controller.VodPage(&area);
    controller.OnServerRecordingEnded();
    // The count is 1 after two notices, because the first came before the page was made and asked
    // for nothing.
    EXPECT_EQ(listRequests, 1);
    EXPECT_FALSE(page->GetDlgItem(CVodDlg::IDC_REFRESH)->isEnabled()) << "as a click on Refresh does";
}

class LocalRecordTest : public MediaControllerTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The user types a path and presses OK, or cancels.
        controller.m_prepareRecordDlg = [this](CRecordDlg& dialog) {
            // The click is queued to run once the dialog processes events, since the dialog is
            // still being prepared here. Naming the dialog as context drops the click if the
            // dialog is destroyed first.
            QTimer::singleShot(0, &dialog, [this, &dialog] {
                dialog.GetControl<QLineEdit>(CRecordDlg::IDC_PATH)->setText(folder.path() + "/meeting.asf");
                dialog.GetControl<QAbstractButton>(ok ? CRecordDlg::IDC_RECORD_OK : CRecordDlg::IDC_RECORD_CANCEL)
                    ->click();
            });
        };
        controller.m_prepareRecordAddrDlg = [this](CRecordAddrDlg& dialog) {
            // Copied out here, as the test checks them after LocalRecord has returned and the
            // dialog may be gone.
            shownPath = dialog.m_strText;
            shownMode = dialog.m_nMode;
            QTimer::singleShot(0, &dialog, [&dialog] {
                dialog.GetControl<QAbstractButton>(CRecordAddrDlg::IDC_ADDR_CANCEL)->click();
            });
        };
    }
    QTemporaryDir folder;
    bool ok = true;
    QString shownPath;
    // Starts at -1, so the 0 expected after stopping proves that the address dialog was really
    // prepared.
    int shownMode = -1;
};

TEST_F(LocalRecordTest, StartsWithTheDialogsChoiceAndStopShowsTheFile)
{
    // LocalRecord works as a toggle: this call asks for a path and starts, and the next one stops
    // and shows the file.
    controller.LocalRecord();
    ASSERT_TRUE(controller.IsLocalRecording());
    // A copy of the calls, so the reference to the arguments below stays valid whatever the
    // recorder does later.
    const std::vector<MediaCall> calls = client.Calls();
    ASSERT_EQ(Operations(), std::vector<std::string>{"StartLocalRecording"});
    const AMFVariant& arguments = calls.front().arguments;
    EXPECT_EQ(arguments[0u].AsInt(), 10);
    EXPECT_EQ(arguments[1u].AsInt(), 6);
    // The path typed as one string is split for the client into folder and file name; the address
    // dialog later shows the two joined again.
    EXPECT_EQ(arguments[2u].AsString(), folder.path().toStdString());
    EXPECT_EQ(arguments[3u].AsString(), "meeting.asf");

    controller.LocalRecord();
    EXPECT_FALSE(controller.IsLocalRecording());
    EXPECT_EQ(Operations(), (std::vector<std::string>{"StartLocalRecording", "StopLocalRecording"}));
    EXPECT_EQ(shownMode, 0);
    EXPECT_EQ(shownPath, folder.path() + "/meeting.asf");
    EXPECT_EQ(marks, (std::vector<bool>{true, false}));
}

TEST_F(LocalRecordTest, ACancelOrARecordingThatCannotStartLeavesTheMeetingUnrecorded)
{
    const struct
    {
        const char* what;
        bool ok;
        bool starts;
        std::vector<std::string> operations;
    } cases[] = {
        {"cancelled", false, true, {}},
        {"the media client cannot record", true, false, {"StartLocalRecording"}},
    };
    for (const auto& c : cases) {
        // Both cases share one recorder, so its calls are cleared to let each compare only its own
        // operations.
        client.ClearCalls();
        ok = c.ok;
        client.m_bLocalRecordingStarts = c.starts;
        controller.LocalRecord();
        EXPECT_FALSE(controller.IsLocalRecording()) << c.what;
        EXPECT_EQ(Operations(), c.operations) << c.what;
        // marks is not cleared between the cases, so neither a cancel nor a refused start may have
        // called showRecording, not even to switch it off.
        EXPECT_TRUE(marks.empty()) << c.what;
    }
}

} // namespace
