// The media panel offscreen: what it asks of the media client, in order, as
// the user opens, pauses, seeks and stops, and how it shows the reports.
#include "CMediaDlg.h"
#include "LanguageTexts.h"
#include "MessageBoxCapture.h"
#include "WidgetTestApplication.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes down every intent of the panel.
class IntentLog : public CSignalReceiver
{
public:
    // Connects the signals whose order the tests compare. m_sigPollShare is left out, so a timer
    // tick during a slow run adds no entry to the log.
    explicit IntentLog(CMediaDlg& panel)
    {
        panel.m_sigStartShare.Connect(this, &IntentLog::OnStart);
        panel.m_sigPauseShare.Connect(this, &IntentLog::OnPause);
        panel.m_sigResumeShare.Connect(this, &IntentLog::OnResume);
        panel.m_sigStopShare.Connect(this, &IntentLog::OnStop);
        panel.m_sigSeekShare.Connect(this, &IntentLog::OnSeek);
        panel.m_sigClosed.Connect(this, &IntentLog::OnClosed);
    }
    void OnStart(QString path) { log.push_back("start " + path.toStdString()); }
    void OnPause() { log.push_back("pause"); }
    void OnResume() { log.push_back("resume"); }
    void OnStop() { log.push_back("stop"); }
    void OnSeek(int seconds) { log.push_back("seek " + std::to_string(seconds)); }
    void OnClosed() { log.push_back("closed"); }
    std::vector<std::string> log;
};

// Gives each test a fresh panel, already created and shown, with a chooser that returns a prepared
// path instead of opening a dialog.
class MediaDlgTest : public testing::Test
{
protected:
    // Before the fixture's panel is made.
    static void SetUpTestSuite()
    {
        if (WidgetTestApplication::Ensure("avpanels_media_tests"))
            WidgetTestApplication::LoadLanguage("en_US");
    }
    void SetUp() override
    {
        // The lambda reads chosen at the moment of the click, so a test sets the path just before
        // it clicks Open. Left empty, it acts as a cancelled dialog.
        panel.m_chooseFile = [this](QWidget*) { return chosen; };
        panel.Create(nullptr, false);
        panel.show();
    }
    void Click(int id) { panel.GetControl<QAbstractButton>(id)->click(); }
    QString Label(int id) { return panel.GetControl<QLabel>(id)->text(); }
    QAbstractSlider* Slider() { return panel.GetControl<QAbstractSlider>(CMediaDlg::IDC_PROGRESS); }
    bool Enabled(int id) { return panel.GetDlgItem(id)->isEnabled(); }

    // The panel must be declared before intents, because members are built in this order and the
    // log's constructor connects to the panel's signals.
    CMediaDlg panel;
    IntentLog intents{panel};
    QString chosen;
};

TEST_F(MediaDlgTest, OpenPauseSeekAndStopAskTheMediaClientInOrder)
{
    EXPECT_FALSE(Enabled(CMediaDlg::IDC_PLAY));
    EXPECT_FALSE(Enabled(CMediaDlg::IDC_STOP));
    // The upper-case extension is accepted because only the compared copy is lower-cased; the
    // start entry below still shows the path as chosen.
    chosen = QStringLiteral("/home/ann/Clip.MP4");
    Click(CMediaDlg::IDC_OPEN);
    EXPECT_TRUE(Enabled(CMediaDlg::IDC_PLAY));
    EXPECT_TRUE(Enabled(CMediaDlg::IDC_STOP));
    EXPECT_TRUE(panel.m_bPlaying);

    // 3725 seconds are 3600 + 2 * 60 + 5, hence 01:02:05.
    panel.SetDuration(3725);
    EXPECT_EQ(Label(CMediaDlg::IDC_END_TIME), QStringLiteral("01:02:05"));
    EXPECT_EQ(Slider()->maximum(), 3725);
    panel.SetPosition(65);
    EXPECT_EQ(Label(CMediaDlg::IDC_NOW_TIME), QStringLiteral("00:01:05"));
    EXPECT_EQ(Slider()->value(), 65);

    // Qt's default page step is 10, so the slider goes from 65 to 75 and the log gets seek 75.
    Slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    Click(CMediaDlg::IDC_PLAY);
    EXPECT_FALSE(panel.m_bPlaying);
    // The same step while paused would lead to 85, but OnSliderMoved sets 0 instead and emits
    // nothing, so the log goes straight from pause to resume.
    Slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Slider()->value(), 0) << "paused: the slider goes back to 0";
    Click(CMediaDlg::IDC_PLAY);
    Click(CMediaDlg::IDC_STOP);
    EXPECT_EQ(intents.log, (std::vector<std::string>{"start /home/ann/Clip.MP4", "seek 75", "pause", "resume",
                                                     "stop"}));
    EXPECT_EQ(Label(CMediaDlg::IDC_END_TIME), QStringLiteral("00:00:00")) << "stop resets the length";
    EXPECT_EQ(Label(CMediaDlg::IDC_NOW_TIME), QStringLiteral("00:01:05")) << "and keeps the position";
    EXPECT_EQ(Slider()->value(), 0);
    EXPECT_FALSE(Enabled(CMediaDlg::IDC_PLAY));
    EXPECT_FALSE(Enabled(CMediaDlg::IDC_STOP));
}

// Checks the boundary of the end test in SetPosition with a length of 10: position 9 plays on, and
// position 10 stops.
TEST_F(MediaDlgTest, TheFilesEndStopsThePanelAsStopDoes)
{
    chosen = QStringLiteral("/home/ann/clip.mp4");
    Click(CMediaDlg::IDC_OPEN);
    panel.SetDuration(10);
    panel.SetPosition(9);
    EXPECT_TRUE(panel.m_bPlaying) << "the last second still plays";
    panel.SetPosition(10);
    EXPECT_FALSE(panel.m_bPlaying);
    EXPECT_EQ(intents.log, (std::vector<std::string>{"start /home/ann/clip.mp4", "stop"}));
    // SetPosition writes the label before it calls OnStop, and OnStop leaves that label alone, so
    // the final time stays visible.
    EXPECT_EQ(Label(CMediaDlg::IDC_NOW_TIME), QStringLiteral("00:00:10"));
    EXPECT_EQ(Label(CMediaDlg::IDC_END_TIME), QStringLiteral("00:00:00"));
    EXPECT_FALSE(Enabled(CMediaDlg::IDC_PLAY));
    EXPECT_FALSE(Enabled(CMediaDlg::IDC_STOP));
    // A late report after the stop changes nothing more.
    panel.SetPosition(10);
    // The length is still 10, so the report reaches OnStop again, but the state is already idle
    // and no second stop is emitted.
    EXPECT_EQ(intents.log.size(), 2u);
}

TEST_F(MediaDlgTest, ARefusedTypeSaysSoAndStartsNothing)
{
    MessageBoxCapture boxes;
    chosen = QStringLiteral("/home/ann/film.mkv");
    Click(CMediaDlg::IDC_OPEN);
    // ASSERT ends the test here if no box was recorded, since the next line reads the first entry.
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0], g_Caption_MeetingDlg_Prompt + QLatin1Char('|') + g_MRC_Media_alert);
    // The empty path makes OnOpen return before the type check, so neither click puts a start into
    // the log.
    chosen.clear();
    Click(CMediaDlg::IDC_OPEN); // cancelled
    EXPECT_TRUE(intents.log.empty());
    EXPECT_FALSE(Enabled(CMediaDlg::IDC_PLAY));
}

TEST_F(MediaDlgTest, ClosingOnlyTellsTheOwner)
{
    chosen = QStringLiteral("/home/ann/song.mp3");
    Click(CMediaDlg::IDC_OPEN);
    // Closing ends in OnCancel, which only emits m_sigClosed, so the log holds the start and the
    // close with no stop between them.
    panel.close();
    EXPECT_EQ(intents.log.back(), "closed");
    EXPECT_EQ(intents.log.size(), 2u) << "sharing is not stopped";
    EXPECT_TRUE(panel.m_bPlaying);
}

} // namespace
