/*
 * Checks the panel's rules without creating a window: the time text, the accepted types, the
 * dialog filters and the state steps. Most cases sit in tables that a loop walks, and a failure
 * prints the input or the step's name. The rows for time and file types stand alone, but the state
 * steps all act on one panel, so each row starts from the state that the row before it left.
 */
#include "MediaFileTypes.h"
#include "MediaPanelState.h"
#include "MediaTimeText.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using MediaPanel::Call;
using MediaPanel::State;

// 86399 is the last second of a day. 90000 seconds are 25 hours, and 25 modulo 24 shows as 01. The
// negative input is read as 0.
TEST(MediaTimeTextTest, HoursMinutesSecondsWithHoursModulo24)
{
    const struct
    {
        int seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {86399, "23:59:59"}, {90000, "01:00:00"}, {-5, "00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaTimeText::Format(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

// The rows cover a plain match, lower-casing, matches on part of a listed type, and names without
// a dot, among them the empty path.
TEST(MediaFileTypesTest, TheExtensionIsSoughtInTheAcceptedList)
{
    const struct
    {
        const char* path;
        bool accepted;
    } cases[] = {
        {"/home/ann/clip.mp4", true},
        {"/home/ann/CLIP.MP4", true},      // lower-cased first
        {"/home/ann/film.mkv", false},     // "*.m*" is text, not a pattern
        {"/home/ann/odd.as", true},        // part of ".asf"
        {"/home/ann/odd.w", true},         // part of ".wm*"
        {"/home/ann/song.flac", true},
        {"/home/ann/notes.txt", false},
        {"/home/ann/noextension", false},
        {"/home/ann.v1/noextension", false}, // a dot in a folder is no extension
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaFileTypes::IsAccepted(QString::fromUtf8(c.path)), c.accepted) << c.path;
}

TEST(MediaFileTypesTest, EveryPairIsOneQtFilterInTheGivenOrder)
{
    const QStringList filters = MediaFileTypes::NameFilters();
    // ASSERT, because the lines below index into the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(filters.size(), 10);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("MediaFile(All File) (*.asf *.avi *.wm* ")));
    EXPECT_EQ(filters[7], QStringLiteral("DVDMedia(*.ifo;*.vob) (*.ifo *.vob)"));
    // Qt's own reading of a filter: patterns in the last parentheses, no ')' inside.
    const QRegularExpression qtFilter(QStringLiteral("^(.*)\\(([a-zA-Z0-9_.*? +;#\\-\\[\\]@\\{\\}/!<>\\$%&=^~:\\|]*)\\)$"));
    // The first group of the expression is greedy and swallows the description with its own
    // parentheses, so only the last pair is tested as the pattern list.
    for (const QString& filter : filters)
        EXPECT_TRUE(qtFilter.match(filter).hasMatch()) << qPrintable(filter);
}

TEST(MediaPanelStateTest, ButtonsFollowTheStates)
{
    MediaPanelState panel;
    const struct
    {
        const char* step;
        // Lambdas without captures convert to this plain function pointer, so each row can carry
        // its own step.
        Call (*act)(MediaPanelState&);
        Call call;
        State state;
        // One flag serves both buttons and the timer, since View derives all three from the state
        // not being idle.
        bool buttonsEnabled;
        const char* playImage;
    } steps[] = {
        {"refused file", [](MediaPanelState& p) { return p.Open(false); }, Call::None, State::Idle, false,
         "button.Pause_icon_01"},
        {"play while idle", [](MediaPanelState& p) { return p.TogglePlay(); }, Call::None, State::Idle, false,
         "button.Pause_icon_01"},
        {"open", [](MediaPanelState& p) { return p.Open(true); }, Call::Start, State::Playing, true,
         "button.Pause_icon_01"},
        {"pause", [](MediaPanelState& p) { return p.TogglePlay(); }, Call::Pause, State::Paused, true,
         "#button.play_icon_01"},
        {"refused file while paused", [](MediaPanelState& p) { return p.Open(false); }, Call::None, State::Paused,
         true, "#button.play_icon_01"},
        {"resume", [](MediaPanelState& p) { return p.TogglePlay(); }, Call::Resume, State::Playing, true,
         "button.Pause_icon_01"},
        {"pause again", [](MediaPanelState& p) { return p.TogglePlay(); }, Call::Pause, State::Paused, true,
         "#button.play_icon_01"},
        {"stop from paused", [](MediaPanelState& p) { return p.Stop(); }, Call::Stop, State::Idle, false,
         "#button.play_icon_01"},
        {"stop while idle", [](MediaPanelState& p) { return p.Stop(); }, Call::None, State::Idle, false,
         "#button.play_icon_01"},
        {"open after stop", [](MediaPanelState& p) { return p.Open(true); }, Call::Start, State::Playing, true,
         "button.Pause_icon_01"},
    };
    // The step must run before the state is read. A row put in or moved changes the start of those
    // after it: the refused file while paused, for example, needs the pause before it to show that
    // Open(false) keeps both state and image.
    for (const auto& s : steps) {
        EXPECT_EQ(s.act(panel), s.call) << s.step;
        EXPECT_EQ(panel.State(), s.state) << s.step;
        const MediaPanel::View view = panel.View();
        EXPECT_EQ(view.playEnabled, s.buttonsEnabled) << s.step;
        EXPECT_EQ(view.stopEnabled, s.buttonsEnabled) << s.step;
        EXPECT_EQ(view.timerRunning, s.buttonsEnabled) << s.step << ": the poll runs from open to stop";
        // Compares the characters, as the expected and returned pointers come from different
        // literals and need not be equal.
        EXPECT_STREQ(view.playImage, s.playImage) << s.step;
    }
}

TEST(MediaPanelStateTest, TheSliderSeeksOnlyWhilePlaying)
{
    MediaPanelState panel;
    // Starts at -1 so that the 0 expected below proves that SliderMoved wrote the value.
    int slider = -1;
    EXPECT_EQ(panel.SliderMoved(30, &slider), Call::None);
    EXPECT_EQ(slider, 0) << "idle: back to 0";
    panel.Open(true);
    EXPECT_EQ(panel.SliderMoved(30, &slider), Call::Seek);
    EXPECT_EQ(slider, 30);
    // Playing becomes paused here, so the same kind of move that gave a seek at 30 now gives None
    // at 45.
    panel.TogglePlay();
    EXPECT_EQ(panel.SliderMoved(45, &slider), Call::None);
    EXPECT_EQ(slider, 0) << "paused: back to 0, no seek";
}

} // namespace
