// The bottom bar as a panel: it reads the meeting's feature switches and an
// upload's progress from the core it was given, never from the program.
#include "BottomBarText.h"
#include "CBottomDlg.h"
#include "LanguageTexts.h"
#include "TestMeetingCore.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Every test works on its own m_core: it sets the switches there, gets a bar from Bar() and reads
// the bar's controls. Bars are local to the tests, so they are gone before the core they were
// given.
class BottomBarWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is made.
        EnsureWindowTestApplication();
        ResetTestMediaClient();
    }
    // Makes a bar wide enough for its fields. The audit flag is set before Create(), so the first
    // layout already counts it. For the same reason a test sets the switches in m_core before it
    // calls this.
    std::unique_ptr<CBottomDlg> Bar(bool audit)
    {
        auto bar = std::make_unique<CBottomDlg>(m_core);
        bar->m_bLocalUserAudit = audit;
        bar->Create(nullptr, false);
        bar->resize(1200, 30);
        return bar;
    }
    // Asks whether the control would show if the bar did. Most tests never show the bar, and
    // isVisible() would then be false for every control.
    static bool Shown(const CBottomDlg& bar, int id) { return bar.GetDlgItem(id)->isVisibleTo(&bar); }

    TestMeetingCore m_core;
};

TEST_F(BottomBarWindowTest, TheBarOffersWhatTheMeetingsSwitchesAllow)
{
    struct Case
    {
        const char* what;
        bool audio;
        bool textChat;
        bool audit;
        bool chatShown;
        bool audioShown;
    };
    // The first row is the base, and each further row changes one input. The audit row has text
    // chat on and still expects no chat button, while its audio controls stay.
    const Case cases[] = {
        {"everything on", true, true, false, true, true},
        {"no audio", false, true, false, true, false},
        {"no text chat", true, false, false, false, true},
        {"an audit participant has no chat button", true, true, true, false, true},
    };
    for (const Case& c : cases) {
        // Both switches are written in every round because the core is shared by all of them: "no
        // audio" would otherwise still be in force for the next row. The bar is made afterwards,
        // so it starts with the new values.
        m_core.m_features.audio = c.audio;
        m_core.m_features.textChat = c.textChat;
        std::unique_ptr<CBottomDlg> bar = Bar(c.audit);
        EXPECT_EQ(Shown(*bar, CBottomDlg::IDC_TEXT_CHAT), c.chatShown) << c.what;
        // The four audio controls depend on one switch and have to come and go together. The
        // message names the one that did not.
        for (int id : {CBottomDlg::IDC_MIC, CBottomDlg::IDC_SPEAKER, CBottomDlg::IDC_VOLUME, CBottomDlg::IDC_MIC_LEVEL})
            EXPECT_EQ(Shown(*bar, id), c.audioShown) << c.what << " control " << id;
    }
}

TEST_F(BottomBarWindowTest, ASwitchChangedAfterCreationShowsOnTheNextLayout)
{
    m_core.m_features.audio = true;
    m_core.m_features.textChat = true;
    std::unique_ptr<CBottomDlg> bar = Bar(false);
    // Shows that the button was there to begin with. Without this the checks after the switch
    // could pass on a bar that never had it.
    ASSERT_TRUE(Shown(*bar, CBottomDlg::IDC_MIC));
    m_core.m_features.audio = false;
    m_core.m_features.textChat = false;
    // The bar is not told what changed. The layout has to read the switches from the core again.
    bar->RecalcLayout();
    EXPECT_FALSE(Shown(*bar, CBottomDlg::IDC_MIC)) << "the meeting's properties turned audio off";
    EXPECT_FALSE(Shown(*bar, CBottomDlg::IDC_TEXT_CHAT));
}

TEST_F(BottomBarWindowTest, UploadProgressShowsOnlyForAnUploadTheProgramKnows)
{
    std::unique_ptr<CBottomDlg> bar = Bar(false);
    // The key is the transfer's id, and the values are the part done and the total: 250 of 1000
    // gives 25%.
    m_core.m_uploads[7] = {250, 1000};
    // Beyond 32 bits: a large recording's upload.
    m_core.m_uploads[9] = {3'000'000'000LL, 4'000'000'000LL};
    bar->SetStatusText(QStringLiteral("joined"));
    // No upload has the id 8, so the text set just before has to stay.
    bar->ShowUploadProgress(8);
    EXPECT_EQ(bar->StatusText(), QStringLiteral("joined")) << "an unknown transfer leaves the line alone";
    bar->ShowUploadProgress(7);
    EXPECT_EQ(bar->StatusText(), g_PM_label_upload_Progress + QStringLiteral("25%"));
    bar->ShowUploadProgress(9);
    EXPECT_EQ(bar->StatusText(), g_PM_label_upload_Progress + QStringLiteral("75%"));
}

// The bar with its timers' ends in the test's hands.
class TimedBottomBar : public CBottomDlg
{
public:
    using CBottomDlg::CBottomDlg;
    using CBottomDlg::OnTimer;
};

// The test calls OnTimer() itself instead of waiting for the time to pass, so it is quick and does
// not depend on the clock. IsTimerRunning() shows that the real timer was started and stopped.
TEST_F(BottomBarWindowTest, ANoticeLeavesTheStatusLineAfterItsTime)
{
    TimedBottomBar bar(m_core);
    bar.Create(nullptr, false);
    bar.resize(1200, 30);
    bar.SetStatusText(QStringLiteral("This vote has already ended."));
    EXPECT_EQ(bar.StatusText(), QStringLiteral("This vote has already ended."));
    ASSERT_TRUE(bar.IsTimerRunning(CBottomDlg::ID_STATUS_TIMER)) << "the notice would stay for good";
    bar.OnTimer(CBottomDlg::ID_STATUS_TIMER);
    EXPECT_TRUE(bar.StatusText().isEmpty()) << "a stale notice stays";
    EXPECT_FALSE(bar.IsTimerRunning(CBottomDlg::ID_STATUS_TIMER));
    // ApplyLanguage() writes the bar's texts again. If the timer had emptied the field but left
    // the remembered notice, the old text would return here.
    bar.ApplyLanguage();
    EXPECT_TRUE(bar.StatusText().isEmpty()) << "a language switch brings it back";

    // An upload's progress keeps the line while it comes.
    m_core.m_uploads[7] = {250, 1000};
    // Progress uses the same timer as a notice. If no further progress comes, the line is cleared
    // in the same way.
    bar.ShowUploadProgress(7);
    EXPECT_TRUE(bar.IsTimerRunning(CBottomDlg::ID_STATUS_TIMER));
    bar.OnTimer(CBottomDlg::ID_STATUS_TIMER);
    EXPECT_TRUE(bar.StatusText().isEmpty());
    // The line is already empty here, and setting it empty again must not start the timer.
    bar.SetStatusText(QString());
    EXPECT_FALSE(bar.IsTimerRunning(CBottomDlg::ID_STATUS_TIMER)) << "nothing shown, nothing to clear";
}

// Stands in for a language switch: the table's entries get other texts for
// the test's length, and get their own back at its end.
class SwitchedTexts
{
public:
    // Puts brackets round each entry, so "x" becomes "[x]", and keeps the old text with the
    // entry's address. An entry may be listed once only: a second listing would save "[x]" as its
    // old text, and the destructor, which goes from first to last, would leave that in place.
    SwitchedTexts(std::initializer_list<QString*> entries)
    {
        for (QString* entry : entries) {
            // The text is saved before the next line changes it.
            m_saved.emplace_back(entry, *entry);
            *entry = QStringLiteral("[") + *entry + QStringLiteral("]");
        }
    }
    // Runs at the end of the scope however it is left, so the global texts do not stay changed for
    // later tests.
    ~SwitchedTexts()
    {
        for (auto& [entry, text] : m_saved)
            *entry = text;
    }

private:
    std::vector<std::pair<QString*, QString>> m_saved;
};

// Reads the text of a control that is a button of some kind, as the bar's text fields are. Another
// type of control would give a null pointer here.
QString BarText(const CBottomDlg& bar, int id)
{
    return bar.GetControl<QAbstractButton>(id)->text();
}

// Each case shows a text, changes the language table under it, calls ApplyLanguage() and compares
// the control with the text built from the new entries. A bar that kept finished strings instead
// of the entries they came from would still show the old ones.
TEST_F(BottomBarWindowTest, StateTextsFollowALanguageSwitch)
{
    struct Case
    {
        const char* what;
        std::function<void(CBottomDlg&)> show;
        int control;
        std::function<QString()> expected; // read after the switch
    };
    // Equal to the table's entry in text, but another object. The first two cases differ in
    // nothing else: the entry itself follows the switch, and the copy is taken as plain text and
    // stays.
    const QString copied = g_Caption_MeetingDlg_LoginResult;
    m_core.m_uploads[7] = {250, 1000};
    // In the clock cases 754 and 2846 seconds make up one hour, and the first number is the time
    // held. With 600 and 0 there is no time left to show, and the first number becomes the time to
    // the start, set between two table texts. The chat button needs no call, since it has its
    // caption from creation.
    const std::vector<Case> cases = {
        {"status line given as the table's entry", [](CBottomDlg& bar) { bar.SetStatusText(g_Caption_MeetingDlg_LoginResult); },
         CBottomDlg::IDC_ROOM_INFO, [] { return g_Caption_MeetingDlg_LoginResult; }},
        {"status line given as a copy stays", [&](CBottomDlg& bar) { bar.SetStatusText(copied); }, CBottomDlg::IDC_ROOM_INFO,
         [&] { return copied; }},
        {"upload progress", [](CBottomDlg& bar) { bar.ShowUploadProgress(7); }, CBottomDlg::IDC_ROOM_INFO,
         [] { return g_PM_label_upload_Progress + QStringLiteral("25%"); }},
        {"time held", [](CBottomDlg& bar) { bar.SetClockText(754, 2846); }, CBottomDlg::IDC_START_TIME,
         [] { return g_CBM_label_time_hold + CMeetingApp::FormatDuration(754); }},
        {"time left", [](CBottomDlg& bar) { bar.SetClockText(754, 2846); }, CBottomDlg::IDC_END_TIME,
         [] { return g_CBM_label_time_spare + CMeetingApp::FormatDuration(2846); }},
        {"time to the start", [](CBottomDlg& bar) { bar.SetClockText(600, 0); }, CBottomDlg::IDC_START_TIME,
         [] { return g_MRC_meetingTimeStart + CMeetingApp::FormatDuration(600) + g_MRC_meetingStartBefor; }},
        {"live paused", [](CBottomDlg& bar) { bar.SetLiveState(2); }, CBottomDlg::IDC_LIVE_STATUS,
         [] { return g_BOTTOMDLG_btn_LivePause; }},
        {"chat button", [](CBottomDlg&) {}, CBottomDlg::IDC_TEXT_CHAT, [] { return g_CM_label_textChat; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CBottomDlg> bar = Bar(false);
        c.show(*bar);
        // Used in the failure message alone, to show what the control said before the switch.
        const QString before = BarText(*bar, c.control);
        // Made after the text is shown and before ApplyLanguage(), so the bar first uses the old
        // entries and then has to fetch the new ones. It lasts to the end of the round, which
        // keeps the new texts in place while c.expected() is read.
        SwitchedTexts switched{&g_Caption_MeetingDlg_LoginResult, &g_PM_label_upload_Progress, &g_CBM_label_time_hold,
                               &g_CBM_label_time_spare, &g_MRC_meetingTimeStart, &g_MRC_meetingStartBefor,
                               &g_BOTTOMDLG_btn_LivePause, &g_CM_label_textChat};
        bar->ApplyLanguage();
        EXPECT_EQ(BarText(*bar, c.control), c.expected()) << c.what << " (was " << before.toStdString() << ")";
    }
}

// Fields with nothing to say show no empty box and take no room, from the
// bar's first look on: the clock before its first tick, the remaining time
// of a meeting whose end is far off (the demo rooms), the live state outside
// a live meeting. Each shows, its text whole, once it has something.
TEST_F(BottomBarWindowTest, AnEmptyFieldShowsNoBoxFromTheFirstLook)
{
    std::unique_ptr<CBottomDlg> bar = Bar(false);
    bar->show();
    bar->SetMeetingName(QStringLiteral("Demo meeting"));
    // True when the field shows, has a text, and is at least as wide as that text in the field's
    // own font. A field that shows but cuts its text fails as well.
    const auto shownWhole = [&](int id) {
        QAbstractButton* field = bar->GetControl<QAbstractButton>(id);
        return field->isVisibleTo(bar.get()) && !field->text().isEmpty()
            && field->width() >= field->fontMetrics().horizontalAdvance(field->text());
    };
    const auto roomInfoLeft = [&] { return bar->GetDlgItem(CBottomDlg::IDC_ROOM_INFO)->geometry().left(); };
    // Neither the clock, the live state nor the status line has been set yet, so all four fields
    // have to be hidden.
    for (int id : {CBottomDlg::IDC_START_TIME, CBottomDlg::IDC_END_TIME, CBottomDlg::IDC_LIVE_STATUS, CBottomDlg::IDC_ROOM_INFO})
        EXPECT_FALSE(Shown(*bar, id)) << "an empty box before anything is known: control " << id;

    // One second beyond the limit, the smallest value that counts as far off. The elapsed time
    // still shows, so the two halves of the clock are decided separately.
    bar->SetClockText(5, BottomBarText::kFarOffEnd + 1);
    EXPECT_TRUE(shownWhole(CBottomDlg::IDC_START_TIME));
    EXPECT_FALSE(Shown(*bar, CBottomDlg::IDC_END_TIME)) << "no remaining time: an empty box after the elapsed time";
    EXPECT_FALSE(Shown(*bar, CBottomDlg::IDC_LIVE_STATUS)) << "no live meeting: an empty field after the elapsed time";
    // The status line's field has to begin within 40 pixels of the elapsed time. If the two hidden
    // fields between them kept their width, it would lie further right.
    EXPECT_LE(roomInfoLeft(), bar->GetDlgItem(CBottomDlg::IDC_START_TIME)->geometry().right() + 40)
        << "room kept for the empty fields";

    // With an hour left the end is near enough, and the field that was hidden above has to come
    // back.
    bar->SetClockText(6, 3600);
    EXPECT_TRUE(shownWhole(CBottomDlg::IDC_END_TIME)) << "a near end shows the remaining time";
    // State 0 is a state with a text of its own. The field is empty until the first call, not
    // because the value is 0.
    bar->SetLiveState(0);
    EXPECT_TRUE(shownWhole(CBottomDlg::IDC_LIVE_STATUS)) << "a live meeting shows its state";
    bar->SetStatusText(QStringLiteral("Connecting"));
    EXPECT_TRUE(shownWhole(CBottomDlg::IDC_ROOM_INFO));
    bar->SetStatusText(QString());
    EXPECT_FALSE(Shown(*bar, CBottomDlg::IDC_ROOM_INFO)) << "the status line's empty box after its notice";
}

} // namespace
