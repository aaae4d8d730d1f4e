// The widget test fixtures: message boxes answered and recorded, nested
// captures handing the handler back, and waiting that gives up at its limit.

#include "MessageBoxCapture.h"
#include "WidgetTestApplication.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Every case first goes through Ensure, whose later calls return at once, so the cases share one
// QApplication whichever of them runs first.
class WidgetTestSupportTest : public ::testing::Test
{
protected:
    void SetUp() override { WidgetTestApplication::Ensure("widget_testsupport_tests"); }
};

TEST_F(WidgetTestSupportTest, CaptureAnswersAndKeepsCaptionAndText)
{
    MessageBoxCapture capture(IDNO);
    int shown = 0;
    capture.m_onShow = [&] { ++shown; };
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Leave?"), QStringLiteral("Meeting"), MB_YESNO), IDNO);
    // The handler reads m_answer at each box, so changing it between two boxes changes the second
    // reply without a new capture.
    capture.m_answer = IDYES;
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Sure?"), QStringLiteral("Meeting"), MB_YESNO), IDYES);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(capture.Boxes(), QStringList({QStringLiteral("Meeting|Leave?"), QStringLiteral("Meeting|Sure?")}));
    EXPECT_EQ(capture.Texts(), QStringList({QStringLiteral("Leave?"), QStringLiteral("Sure?")}));
}

TEST_F(WidgetTestSupportTest, NestedCaptureHandsTheOuterOneBack)
{
    MessageBoxCapture outer(IDCANCEL);
    {
        // The inner capture replaces the handler only for this block; its destructor puts the
        // outer handler back, so neither records the other's box.
        MessageBoxCapture inner(IDOK);
        EXPECT_EQ(MessageBox(nullptr, QStringLiteral("inner")), IDOK);
        EXPECT_EQ(inner.Texts(), QStringList{QStringLiteral("inner")});
    }
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("outer")), IDCANCEL);
    EXPECT_EQ(outer.Texts(), QStringList{QStringLiteral("outer")});
}

TEST_F(WidgetTestSupportTest, WaitUntilRunsEventsAndGivesUpAtItsLimit)
{
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    EXPECT_TRUE(WidgetTestApplication::WaitUntil([&] { return fired; }, 20000));
    // A condition that stays false must end the wait by the deadline.
    EXPECT_FALSE(WidgetTestApplication::WaitUntil([] { return false; }, 50));
}

TEST_F(WidgetTestSupportTest, SecondEnsureLeavesTheApplicationAlone)
{
    // SetUp has already made the application, so this Ensure finds an instance and must return
    // false without replacing it.
    QCoreApplication* first = QCoreApplication::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(WidgetTestApplication::Ensure("other"));
    EXPECT_EQ(QCoreApplication::instance(), first);
}

} // namespace
