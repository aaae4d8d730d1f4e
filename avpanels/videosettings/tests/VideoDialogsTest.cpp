// The video-cycle and video adjustment dialogs offscreen, with a media
// client that records the filter and colour calls and a private profile folder.
#include "CMeetingApp.h"
#include "CVideoSetingDlg.h"
#include "CVidoeCycleDlg.h"
#include "TestMeetingCore.h"
#include "VideoCycleChoice.h"
#include "VideoPanelTestSupport.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The two edits fail differently. A count is pulled to the nearest limit, so "0" and "-3" give 1
// and "1000" gives 100. An interval outside 10..300 falls back to 10, so "9" and "500" end up the
// same. Text that is no number gives the minimum for both.
TEST(VideoCycleChoice, ReadsAndChecksTheEdits)
{
    struct Case
    {
        const char* count;
        const char* interval;
        int windows, seconds;
    } const cases[] = {
        {"1", "10", 1, 10},      {"4", "300", 4, 300},  {"4", "500", 4, 10},    {"4", "9", 4, 10},
        {"0", "20", 1, 20},      {"1000", "20", 100, 20}, {"-3", "20", 1, 20},  {"abc", "x", 1, 10},
        {"99999999999", "60", 100, 60}, {"", "", 1, 10},
    };
    for (const Case& c : cases) {
        const VideoCycleChoice choice =
            VideoCycleChoice::FromTexts(QString::fromLatin1(c.count), QString::fromLatin1(c.interval), true);
        EXPECT_EQ(choice.windowCount, c.windows) << c.count;
        EXPECT_EQ(choice.interval, c.seconds) << c.interval;
        EXPECT_TRUE(choice.includeSelf);
    }
}

// The recording client and the profile folder outlive a single test, so each test starts with an
// empty call log and no settings file.
class VideoDialogsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePanelTestApplication();
        TestClient().Clear();
        QFile::remove(ConfigPath());
    }
    static QString ConfigPath()
    {
        // Must name the place where theApp keeps its profiles, or the checks for the written file
        // would look elsewhere.
        return qEnvironmentVariable("TESSALY_HOME") + QStringLiteral("/Profiles/") +
               QString::fromLatin1(CVideoSetingDlg::kConfigFile);
    }
};

TEST_F(VideoDialogsTest, CycleDialogDefaultsAndBadInterval)
{
    {
        CVidoeCycleDlg dialog;
        dialog.show();
        // The click reaches OnOK through the connected signal, so the result can be read without
        // running a modal loop.
        dialog.GetControl<QAbstractButton>(CVidoeCycleDlg::IDC_OK)->click();
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(dialog.m_nWindowCount, 1);
        EXPECT_EQ(dialog.m_nInterval, 10);
        EXPECT_FALSE(dialog.m_bIncludeSelf);
    }
    {
        CVidoeCycleDlg dialog;
        dialog.show();
        // setText bypasses the spin, so 500 really stands in the edit when OK is clicked, and it
        // is the check in OnOK that turns it into 10. The count 4 is in range and stays.
        dialog.GetControl<QLineEdit>(CVidoeCycleDlg::IDC_INTERVAL)->setText(QStringLiteral("500"));
        dialog.GetControl<QLineEdit>(CVidoeCycleDlg::IDC_WINDOW_COUNT)->setText(QStringLiteral("4"));
        dialog.GetControl<QCheckBox>(CVidoeCycleDlg::IDC_INCLUDE_SELF)->click();
        dialog.GetControl<QAbstractButton>(CVidoeCycleDlg::IDC_OK)->click();
        EXPECT_EQ(dialog.m_nInterval, 10);
        EXPECT_EQ(dialog.m_nWindowCount, 4);
        EXPECT_TRUE(dialog.m_bIncludeSelf);
    }
    {
        CVidoeCycleDlg dialog;
        dialog.show();
        dialog.GetControl<QAbstractButton>(CVidoeCycleDlg::IDC_CANCEL)->click();
        EXPECT_EQ(dialog.result(), IDCANCEL);
    }
}

TEST_F(VideoDialogsTest, AdjustmentWithoutFileAppliesDefaultColours)
{
    TestMeetingCore core;
    CVideoSetingDlg dialog(core);
    dialog.Create(nullptr, false);
    // Drops whatever Create has recorded, so the counts below belong to the explicit
    // LoadVideoConfig call alone.
    TestClient().Clear();
    dialog.LoadVideoConfig();
    // Without a stored file the filters are left alone: not even a disable call goes out, only the
    // colours of the default slider positions.
    EXPECT_TRUE(TestClient().CallsOf("EnableVideoFilter").empty());
    EXPECT_TRUE(TestClient().CallsOf("DisableVideoFilter").empty());
    const std::vector<PanelCall> colours = TestClient().CallsOf("SetColorAdjust");
    ASSERT_EQ(colours.size(), 1u);
    // The colour map is the second argument of the call.
    const AMFVariant& map = colours[0].arguments[1u];
    EXPECT_EQ(map["fHue"].AsDouble(), 0.0);
    EXPECT_EQ(map["fSat"].AsDouble(), 1.0);
    EXPECT_EQ(map["fBright"].AsDouble(), 0.0);
    EXPECT_EQ(map["fCont"].AsDouble(), 1.0);
    EXPECT_EQ(map["nInput_high"].AsInt(), 255);
    EXPECT_EQ(map["fGamma"].AsDouble(), 1.0);
}

TEST_F(VideoDialogsTest, ChangesGoOutAtOnceAndTheFileOnlyOnClose)
{
    TestMeetingCore core;
    CVideoSetingDlg dialog(core);
    dialog.Create(nullptr, false);
    dialog.show();
    TestClient().Clear();
    // "Negative" is filter index 2; "Brightness" (index 4) is no slider.
    dialog.GetControl<QCheckBox>(1321)->click();
    // Two clicks switch index 4 on and off again. With the single click on 1321 that makes two
    // enable calls and one disable call.
    dialog.GetControl<QCheckBox>(1322)->click();
    dialog.GetControl<QCheckBox>(1322)->click();
    const std::vector<PanelCall> enabled = TestClient().CallsOf("EnableVideoFilter");
    ASSERT_EQ(enabled.size(), 2u);
    EXPECT_EQ(enabled[0].arguments[0u].AsInt(), 2);
    EXPECT_EQ(enabled[1].arguments[0u].AsInt(), 4);
    ASSERT_EQ(TestClient().CallsOf("DisableVideoFilter").size(), 1u);
    EXPECT_EQ(TestClient().CallsOf("DisableVideoFilter")[0].arguments[0u].AsInt(), 4);

    // 101 is the first position above the middle, where a step is worth 0.09 instead of 0.01.
    dialog.Slider(VideoConfig::CONTRAST)->setValue(101);
    EXPECT_EQ(dialog.ValueText(VideoConfig::CONTRAST), QStringLiteral("1.09"));
    const std::vector<PanelCall> colours = TestClient().CallsOf("SetColorAdjust");
    // Looks at the last call only, so the test does not depend on how many colour calls one slider
    // change causes.
    ASSERT_FALSE(colours.empty());
    // Holds only if the number sent is parsed from the text "1.09". The float behind that text,
    // widened to double, would differ by more than this comparison allows.
    EXPECT_DOUBLE_EQ(colours.back().arguments[1u]["fCont"].AsDouble(), 1.09);
    EXPECT_FALSE(QFile::exists(ConfigPath()));

    // Esc closes: all 15 members are written, and the dialog is only hidden.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(QFile::exists(ConfigPath()));
    const AMFVariant stored = theApp.LoadProfile(QString::fromLatin1(CVideoSetingDlg::kConfigFile));
    EXPECT_EQ(stored.MemberCount(), 15u);
    EXPECT_EQ(stored["Negative"].AsInt(), 1);
    // Clicked twice above, so it is stored as off; the tone slider was never moved and is stored
    // at its default 181.
    EXPECT_EQ(stored["Brightness"].AsInt(), 0);
    EXPECT_EQ(stored["Slider_Contrast"].AsInt(), 101);
    EXPECT_EQ(stored["Slider_Tone"].AsInt(), 181);

    // The close box and button 2 write too.
    QFile::remove(ConfigPath());
    dialog.show();
    dialog.close();
    EXPECT_TRUE(QFile::exists(ConfigPath()));
    // Removing the file before each further close makes its return proof that this way of closing
    // wrote it.
    QFile::remove(ConfigPath());
    dialog.show();
    dialog.GetControl<QAbstractButton>(IDCANCEL)->click();
    EXPECT_TRUE(QFile::exists(ConfigPath()));
}

// Stores a file that mixes good, bad and missing members, then checks both the controls and the
// calls that loading it causes.
TEST_F(VideoDialogsTest, StoredChoicesAreCheckedAndApplied)
{
    AMFVariant file = AMFVariant::MakeObject();
    file["Negative"] = 1;
    file["Monochrome"] = 5;
    file["Slider_Brightness"] = 100000;
    file["Slider_Contrast"] = 200;
    file["Slider_Saturation"] = 50;
    file["Slider_Tone"] = -7;
    // Saved through theApp, the same way the other test reads the file back; 1 is the result
    // expected for success.
    ASSERT_EQ(theApp.SaveProfile(QString::fromLatin1(CVideoSetingDlg::kConfigFile), &file), 1);

    TestMeetingCore core;
    CVideoSetingDlg dialog(core);
    dialog.Create(nullptr, false);
    TestClient().Clear();
    dialog.LoadVideoConfig();
    EXPECT_TRUE(dialog.GetControl<QCheckBox>(1321)->isChecked());
    EXPECT_FALSE(dialog.GetControl<QCheckBox>(1320)->isChecked());
    // Every filter is set as stored, enabled or disabled, in the file's order.
    EXPECT_EQ(TestClient().CallsOf("EnableVideoFilter").size(), 1u);
    // "Negative" is the one filter stored as 1. "Monochrome" holds 5 and reads as off, and the
    // nine missing keys read 0, which makes ten disable calls.
    EXPECT_EQ(TestClient().CallsOf("DisableVideoFilter").size(), 10u);
    // The very first recorded call must be a filter call, so the filters go out ahead of the
    // colours.
    EXPECT_EQ(TestClient().Calls().front().arguments[0u].AsInt(), 0); // "AdaptiveNoise" first
    // Positions are clamped before they are shown: 100000 becomes 511 and reads "255", and tone -7
    // becomes 0 and reads "-180". Contrast 200 and saturation 50 are in range and stay.
    EXPECT_EQ(dialog.Slider(VideoConfig::BRIGHTNESS)->value(), 511);
    EXPECT_EQ(dialog.ValueText(VideoConfig::BRIGHTNESS), QStringLiteral("255"));
    EXPECT_EQ(dialog.ValueText(VideoConfig::CONTRAST), QStringLiteral("10.00"));
    EXPECT_EQ(dialog.ValueText(VideoConfig::SATURATION), QStringLiteral("0.50"));
    EXPECT_EQ(dialog.ValueText(VideoConfig::TONE), QStringLiteral("-180"));

    // Defaults reset the sliders only.
    dialog.OnDefaults();
    // Contrast goes from 200 back to 100, shown as "1.00", while the "Negative" box keeps its
    // stored tick.
    EXPECT_EQ(dialog.ValueText(VideoConfig::CONTRAST), QStringLiteral("1.00"));
    EXPECT_TRUE(dialog.GetControl<QCheckBox>(1321)->isChecked());
}

} // namespace
