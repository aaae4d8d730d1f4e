// The sign-in dialog's network part: opening it grows the dialog at its
// bottom and keeps it inside the screen's available area, wherever the
// dialog stood.

#include "CLoginMeetingDlg.h"
#include "GrownDialogFrame.h"
#include "ShellDialogTestSupport.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

TEST(GrownDialogFrameTest, GrowsAtTheBottomAndMovesBackInsideTheArea)
{
    const QRect area(0, 30, 1280, 770); // a panel above: the area starts at 30
    // The area ends at 30 + 770 = 800 and is 1280 wide. A frame grown to 526 must therefore start
    // at 800 - 526 = 274 at the lowest, and one 355 wide at 1280 - 355 = 925 at the furthest
    // right. At 956 high nothing fits, and the top wins over the bottom.
    const struct {
        const char* what;
        QRect frame;
        int change;
        QRect expected;
    } cases[] = {
        {"room below: the top stays", QRect(400, 200, 355, 270), 256, QRect(400, 200, 355, 526)},
        {"at the area's top: the top stays", QRect(400, 30, 355, 270), 256, QRect(400, 30, 355, 526)},
        {"near the bottom: moved up just enough", QRect(400, 500, 355, 270), 256, QRect(400, 274, 355, 526)},
        {"shrinking keeps the top", QRect(400, 100, 355, 526), -256, QRect(400, 100, 355, 270)},
        {"above the area: moved down into it", QRect(400, 0, 355, 270), 256, QRect(400, 30, 355, 526)},
        {"taller than the area: its top inside", QRect(400, 100, 355, 700), 256, QRect(400, 30, 355, 956)},
        {"off to the right: moved back", QRect(1100, 100, 355, 270), 0, QRect(925, 100, 355, 270)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GrownDialogFrame::Resize(c.frame, c.change, area), c.expected) << c.what;
    // With an empty area nothing is clamped: the top stays at -40 and only the height changes,
    // from 100 to 150.
    EXPECT_EQ(GrownDialogFrame::Resize(QRect(5, -40, 100, 100), 50, QRect()), QRect(5, -40, 100, 150))
        << "no area known: grown in place";
}

class LoginDialogGrowthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureDialogTestApplication();
        ResetShellState();
    }
    PasswordKeeper m_keeper{std::make_unique<MemorySecrets>(false)};
};

TEST_F(LoginDialogGrowthTest, NetworkSettingsAtTheTopOfTheScreenKeepTheUserNameOnIt)
{
    CLoginMeetingDlg dialog(nullptr, &m_keeper);
    ASSERT_TRUE(dialog.Create(nullptr, false));
    dialog.show();
    const QRect area = dialog.screen()->availableGeometry();
    // Both sizes are taken before anything is pressed; the growth and the return to the old size
    // are measured against them.
    const QRect inner = dialog.geometry();
    const QRect outer = dialog.frameGeometry();
    // The dialog moved to the very top of the area, as a user drags it there.
    dialog.move(area.left() + 20, area.top());
    auto* user = dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_USERNAME);
    // Measured after the move, so a difference later can only come from opening the network part.
    const QPoint userAt = user->mapToGlobal(QPoint(0, 0));

    auto* network = dialog.GetControl<QPushButton>(CLoginMeetingDlg::IDC_NETWORK);
    network->click();
    // height() leaves out the window's frame, while the limits below use frameGeometry(), which
    // includes title bar and borders.
    EXPECT_EQ(dialog.height(), inner.height() + 256);
    EXPECT_GE(dialog.frameGeometry().top(), area.top()) << "the dialog stays below the area's top";
    EXPECT_LE(dialog.frameGeometry().bottom(), area.bottom()) << "and above its bottom";
    EXPECT_EQ(user->mapToGlobal(QPoint(0, 0)), userAt) << "the user name did not move";
    EXPECT_TRUE(area.contains(user->mapToGlobal(QPoint(0, 0))));

    network->click();
    EXPECT_EQ(dialog.height(), inner.height());
    EXPECT_EQ(dialog.frameGeometry().top(), area.top()) << "closing the network part keeps the top";
    EXPECT_EQ(dialog.frameGeometry().size(), outer.size());
}

TEST_F(LoginDialogGrowthTest, NetworkSettingsAtTheBottomOfTheScreenMoveTheDialogUpIntoIt)
{
    CLoginMeetingDlg dialog(nullptr, &m_keeper);
    ASSERT_TRUE(dialog.Create(nullptr, false));
    dialog.show();
    const QRect area = dialog.screen()->availableGeometry();
    // QRect::bottom() is the last row inside, hence the + 1. With a bottom of 799 and a frame 270
    // high the top becomes 530, and the frame's last row is 799 again. Growing from here without
    // moving up would leave the area.
    dialog.move(area.left() + 20, area.bottom() + 1 - dialog.frameGeometry().height());
    dialog.GetControl<QPushButton>(CLoginMeetingDlg::IDC_NETWORK)->click();
    EXPECT_LE(dialog.frameGeometry().bottom(), area.bottom());
    EXPECT_GE(dialog.frameGeometry().top(), area.top());
    // Shrink again so the grow direction of the next test is the first one.
    dialog.GetControl<QPushButton>(CLoginMeetingDlg::IDC_NETWORK)->click();
}

} // namespace
