// The meeting window's layout and clock on a real window joined to meetingd's
// web service, offscreen at 1280 x 800.

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CSplitterBar.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVideoPanelDlg.h"
#include "LanguageTexts.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <ostream>

// Puts the meeting window into chosen states and compares panel rectangles, arrangement numbers
// and clock results with hand-worked values. The layout inputs are spread over the window's
// session, its panels and the global theApp, so SetUp resets the app flags and Apply writes the
// rest before running Layout. The clock tests set the begin and end times in the session and call
// the tick directly, then read the bottom bar, the message boxes or the recorded operations. Each
// test starts from a joined window whose properties reply has already arrived.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
}
// Both printers stay outside the unnamed namespace because GoogleTest finds PrintTo by
// argument-dependent lookup, which searches the namespace of the Qt type. A failed comparison then
// reads like 1280x800.
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << "x" << s.height(); }

#include <memory>

namespace {

class MainWindowLayoutWindowTest : public MeetingdSuiteTest
{
protected:
    // An ASSERT that fails here ends SetUp and GoogleTest skips the test body, so the tests use
    // m_dialog without a null check. TearDown still runs, and resetting an empty pointer does
    // nothing.
    void SetUp() override
    {
        ASSERT_TRUE(PrepareMeeting());
        // These flags are global and outlive each window, so they are set before the window is
        // made instead of being inherited from the test before.
        theApp.m_bFullScreen = false;
        theApp.m_bUseVideo = true;
        theApp.m_bUseDocList = true;
        theApp.m_bShowChatArea = true;
        m_dialog = ShowMeetingWindow(QSize(1280, 800));
        ASSERT_TRUE(WaitForConnect());
        // The properties reply sets the meeting's own layout mode; the test sets its own.
        ASSERT_TRUE(WaitUntil([this] { return m_dialog->m_Session.m_bMeetingPropReceived; }));
    }

    void TearDown() override
    {
        m_dialog.reset();
        WaitUntilClientDelivered();
        theApp.m_bShowChatArea = true;
    }

    // Writes the inputs straight into the session, theApp and the panels, then lays out
    // synchronously, so the caller can read geometry on the next line. The values stay in place,
    // and a later resize lays out from them again.
    void Apply(int role, bool userList, int mode, bool chat, int placement)
    {
        m_dialog->m_Session.m_nAddressRole = role;
        m_dialog->m_Session.m_bShowUserList = userList;
        m_dialog->m_Session.m_nLayoutMode = mode;
        theApp.m_bShowChatArea = chat;
        m_dialog->m_Panels.m_nChatAreaPlacement = placement;
        m_dialog->Layout();
    }

    // A missing control gives an empty string, so the check on the start time's ending fails
    // normally and no null pointer is followed.
    static QString ClockText(CMeetingMainDlg& d, int id)
    {
        auto* button = d.m_Panels.m_pBottomDlg->GetControl<QAbstractButton>(id);
        return button ? button->text() : QString();
    }

    // Maps a hidden panel to the null rectangle, so QRect() in the table below means "not visible"
    // whatever geometry the panel still holds.
    static QRect Geometry(QWidget* widget) { return widget->isVisible() ? widget->geometry() : QRect(); }

    std::unique_ptr<CMeetingMainDlg> m_dialog;
};


TEST_F(MainWindowLayoutWindowTest, PanelsTakeTheirPlacesForEachText)
{
    ASSERT_EQ(m_dialog->size(), QSize(1280, 800));
    CMeetingMainDlg& d = *m_dialog;
    struct Case
    {
        int role;
        bool userList;
        int mode;
        bool chat;
        int placement;
        int text;
        // The underscore keeps the user list's rectangle apart from the userList flag above.
        // Worked example for text 3: one 2-pixel bar leaves 735 of the 737 rows, truncated to 367
        // each, so the document list starts at 33 + 367 + 2 = 402.
        QRect top, userList_, docList, data, video, chatArea, bottom;
    };
    // Columns 275, 2, X, 2, 275 of 1280 give X = 726. The rows 33 and 30
    // leave 737, which the engine shares out among the X rows truncated.
    const Case cases[] = {
        {2, true, 1, false, 0, 1, QRect(0, 0, 1280, 33), QRect(0, 33, 275, 736), QRect(), QRect(277, 33, 726, 736),
         QRect(1005, 33, 275, 368), QRect(1005, 401, 275, 368), QRect(0, 769, 1280, 30)},
        {0, false, 0, false, 0, 3, QRect(0, 0, 1280, 33), QRect(0, 33, 275, 367), QRect(0, 402, 275, 367),
         QRect(277, 33, 1003, 736), QRect(), QRect(), QRect(0, 769, 1280, 30)},
        {0, false, 1, false, 0, 9, QRect(0, 0, 1280, 33), QRect(0, 33, 275, 367), QRect(0, 402, 275, 367),
         QRect(277, 33, 726, 736), QRect(1005, 33, 275, 736), QRect(), QRect(0, 769, 1280, 30)},
        // Four X rows of 182 around the bars.
        {0, false, 1, true, 1, 11, QRect(0, 0, 1280, 33), QRect(0, 33, 275, 366), QRect(0, 401, 275, 366),
         QRect(277, 33, 726, 550), QRect(1005, 33, 275, 734), QRect(277, 585, 726, 182), QRect(0, 767, 1280, 30)},
    };
    for (const Case& c : cases) {
        Apply(c.role, c.userList, c.mode, c.chat, c.placement);
        EXPECT_EQ(d.m_Panels.LayoutText(), c.text);
        EXPECT_EQ(d.size(), QSize(1280, 800));
        // For text 11 three bars leave 731, or 182 for each of four rows. The data panel spans
        // three rows and two bars, 3 * 182 + 4 = 550, and the chat area takes the last row from 33
        // + 550 + 2 = 585.
        EXPECT_EQ(Geometry(d.m_Panels.m_pTopDlg.get()), c.top) << c.text;
        EXPECT_EQ(Geometry(d.m_Panels.m_pUserListDlg.get()), c.userList_) << c.text;
        EXPECT_EQ(Geometry(d.m_Panels.m_pDocListDlg.get()), c.docList) << c.text;
        EXPECT_EQ(Geometry(d.m_Panels.m_pDataDlg.get()), c.data) << c.text;
        EXPECT_EQ(Geometry(d.m_Panels.m_pVideoPanelDlg.get()), c.video) << c.text;
        EXPECT_EQ(Geometry(d.m_Panels.m_pExchangeAreaDlg.get()), c.chatArea) << c.text;
        // The bar follows the truncated rows and not the window's edge: with text 11 it starts at
        // 33 + 734 = 767 and ends at 797, three pixels short of 800.
        EXPECT_EQ(Geometry(d.m_Panels.m_pBottomDlg.get()), c.bottom) << c.text;
    }
}

TEST_F(MainWindowLayoutWindowTest, UnknownModeOrPlacementKeepsTheLastArrangement)
{
    CMeetingMainDlg& d = *m_dialog;
    Apply(0, false, 1, true, 1);
    ASSERT_EQ(d.m_Panels.LayoutText(), 11);
    const QRect data = d.m_Panels.m_pDataDlg->geometry();
    const QRect chat = d.m_Panels.m_pExchangeAreaDlg->geometry();
    for (auto [mode, placement] : {std::pair{5, 1}, std::pair{1, 7}, std::pair{-2, 0}}) {
        // The unknown value stays in the session or the panels after this call, so the resize
        // below lays out with it as well.
        Apply(0, false, mode, true, placement);
        EXPECT_EQ(d.m_Panels.LayoutText(), 11) << mode << " " << placement;
        EXPECT_TRUE(d.m_Panels.m_pDataDlg->isVisible());
        EXPECT_EQ(d.m_Panels.m_pDataDlg->geometry(), data);
        EXPECT_EQ(d.m_Panels.m_pExchangeAreaDlg->geometry(), chat);
        // A resize lays out again with the same text.
        d.resize(1300, 800);
        EXPECT_EQ(d.m_Panels.LayoutText(), 11);
        // Back to the first width, because the next pass compares against rectangles taken at
        // 1280.
        d.resize(1280, 800);
    }
}

TEST_F(MainWindowLayoutWindowTest, FullScreenLeavesTheVideoPanelAlone)
{
    CMeetingMainDlg& d = *m_dialog;
    Apply(0, false, 2, false, 0);
    ASSERT_EQ(d.m_Panels.LayoutText(), 6);
    const QRect video = d.m_Panels.m_pVideoPanelDlg->geometry();
    theApp.m_bFullScreen = true;
    d.Layout();
    // Cleared before the checks, since the flag is global and the layout has already used it.
    theApp.m_bFullScreen = false;
    EXPECT_EQ(d.m_Panels.LayoutText(), 3);
    // Read through geometry() directly, because the Geometry helper would turn a hidden panel into
    // a null rectangle. Text 3 has no place for the video panel, so its old rectangle must
    // survive.
    EXPECT_EQ(d.m_Panels.m_pVideoPanelDlg->geometry(), video);
    EXPECT_TRUE(d.m_Panels.m_pDataDlg->isVisible());
}

TEST_F(MainWindowLayoutWindowTest, ChatToggleInTheLeftColumnSplitsInPlace)
{
    CMeetingMainDlg& d = *m_dialog;
    Apply(0, false, 1, true, 0);
    ASSERT_EQ(d.m_Panels.LayoutText(), 10);
    const int column = d.m_Panels.m_wndSplitUserDocData->height();
    d.ToggleChatArea();
    EXPECT_FALSE(theApp.m_bShowChatArea);
    EXPECT_EQ(d.m_Panels.LayoutText(), 10) << "the toggle does not lay out again";
    EXPECT_FALSE(d.m_Panels.m_pExchangeAreaDlg->isVisible());
    // Two panels share the column around one 2-pixel bar; a column of 736 would give 367 each.
    EXPECT_EQ(d.m_Panels.m_pUserListDlg->height(), (column - 2) / 2);
    d.ToggleChatArea();
    EXPECT_TRUE(d.m_Panels.m_pExchangeAreaDlg->isVisible());
    // With the chat back there are three panels and two bars, so a column of 736 would give 732 /
    // 3 = 244.
    EXPECT_EQ(d.m_Panels.m_pExchangeAreaDlg->height(), (column - 4) / 3);
    // Placement 1 lays out again; showing through the placement always does.
    d.SetChatAreaPlacement(1);
    EXPECT_EQ(d.m_Panels.LayoutText(), 11);
    d.ToggleChatArea();
    EXPECT_EQ(d.m_Panels.LayoutText(), 9);
    // The toggle has just switched the chat off, yet the result is 10, the text with chat shown,
    // and not 9. Setting a placement therefore shows the chat again.
    d.SetChatAreaPlacement(0);
    EXPECT_EQ(d.m_Panels.LayoutText(), 10);
}

TEST_F(MainWindowLayoutWindowTest, ClockShowsOnTheBottomBarAndEndsTheMeetingAfterMinusOne)
{
    CMeetingMainDlg& d = *m_dialog;
    MessageBoxRecorder boxes;
    d.m_Session.m_Join.m_nTimeBegin = 100;
    d.m_Session.m_Join.m_nTimeEnd = 1;
    // Starts above the largest 32-bit signed value, 2147483647, so the count must be kept in 64
    // bits to come out one higher.
    d.m_Session.m_nMeetingClock = (int64_t{1} << 31) + 5;
    EXPECT_TRUE(d.OnMeetingClockTick());
    EXPECT_EQ(d.m_Session.m_Join.m_nTimeEnd, 0);
    EXPECT_EQ(d.m_Session.m_nMeetingClock, (int64_t{1} << 31) + 6);
    EXPECT_TRUE(d.OnMeetingClockTick());
    EXPECT_EQ(d.m_Session.m_Join.m_nTimeEnd, -1);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    // The end time runs 1, 0, -1 over two ticks that return true. The third tick finds -1, returns
    // false, hides the window and stops the timer.
    EXPECT_FALSE(d.OnMeetingClockTick());
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.IsTimerRunning(MeetingTimers::TIMER_MEETING_CLOCK));
    // The box is waited for, not expected at once, as it may come only after the tick has
    // returned.
    ASSERT_TRUE(WaitUntil([&] { return !boxes.Boxes().isEmpty(); }));
    EXPECT_TRUE(boxes.Boxes().front().endsWith(g_MRC_meetingTimeOut));
    EXPECT_TRUE(HasOperation("Disconnect"));
}

TEST_F(MainWindowLayoutWindowTest, ClockWithoutEndTimeShowsTheHeldTimeAloneAndNeverEnds)
{
    CMeetingMainDlg& d = *m_dialog;
    d.m_Session.m_Join.m_nTimeBegin = 60;
    d.m_Session.m_Join.m_nTimeEnd = 2147483647;
    EXPECT_TRUE(d.OnMeetingClockTick());
    // The largest 32-bit value stands for no end time, but the tick still counts it down. The end
    // label must therefore stay blank for 2147483646 too.
    EXPECT_EQ(d.m_Session.m_Join.m_nTimeEnd, 2147483646);
    EXPECT_TRUE(ClockText(d, CBottomDlg::IDC_START_TIME).endsWith(QStringLiteral("0:01:01")));
    // Not "Remaining: 596523:14:06": a count of half a million hours tells nothing.
    EXPECT_TRUE(ClockText(d, CBottomDlg::IDC_END_TIME).isEmpty()) << ClockText(d, CBottomDlg::IDC_END_TIME).toStdString();
}

} // namespace
