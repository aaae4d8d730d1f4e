/*
 * Checks the system menu from creation to posted command: entry states, deep copies, a choice made
 * by keyboard and the icon-corner hit test. Entries are looked up by their action data, the same
 * value that the menu code uses to carry commands. The posting test drives a live popup from a
 * timer, because showing the menu blocks the caller.
 */
#include "CMenuSkinManager.h"
#include "RecordingWidget.h"
#include "SystemMenu.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Compares the whole id without masking the low four bits; null when no entry carries the command.
QAction* Command(QMenu& menu, WPARAM command)
{
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && action->data().toUInt() == command)
            return action;
    }
    return nullptr;
}

TEST(SystemMenuTest, StatesFollowTheWindowAndCloseIsTheDefault)
{
    QWidget window;
    // Only the minimise hint is given, so Minimize must be enabled and Maximize disabled.
    window.setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint);
    QMenu* menu = GetSystemMenu(&window);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetSystemMenu(&window), menu) << "one system menu per window";
    std::unique_ptr<QMenu> copy = CopyPopupMenu(menu);
    UpdateSystemMenuStates(copy.get(), &window);
    EXPECT_FALSE(Command(*copy, SC_RESTORE)->isEnabled()) << "neither iconic nor zoomed";
    EXPECT_TRUE(Command(*copy, SC_MOVE)->isEnabled());
    EXPECT_TRUE(Command(*copy, SC_SIZE)->isEnabled());
    EXPECT_TRUE(Command(*copy, SC_MINIMIZE)->isEnabled());
    EXPECT_FALSE(Command(*copy, SC_MAXIMIZE)->isEnabled()) << "no maximise button";
    EXPECT_EQ(copy->defaultAction(), Command(*copy, 0xF060));
    // Entries start enabled and only the copy was updated, so Restore is still enabled here.
    EXPECT_TRUE(Command(*menu, SC_RESTORE)->isEnabled()) << "the original menu is untouched";
}

TEST(SystemMenuTest, CopyKeepsTextsCommandsStatesAndSubmenus)
{
    QMenu source;
    source.addAction(QStringLiteral("One"))->setData(1);
    QAction* off = source.addAction(QStringLiteral("Off"));
    off->setData(2);
    off->setEnabled(false);
    source.addSeparator();
    QMenu* sub = source.addMenu(QStringLiteral("More"));
    sub->addAction(QStringLiteral("Deep"))->setData(3);
    std::unique_ptr<QMenu> copy = CopyPopupMenu(&source);
    // One, Off, the separator and More: the separator counts as an action.
    ASSERT_EQ(copy->actions().size(), 4);
    EXPECT_EQ(copy->actions()[0]->text(), QStringLiteral("One"));
    EXPECT_FALSE(copy->actions()[1]->isEnabled());
    EXPECT_TRUE(copy->actions()[2]->isSeparator());
    ASSERT_NE(copy->actions()[3]->menu(), nullptr);
    // The submenu must be a new object, not the source's own shared with the copy.
    EXPECT_NE(copy->actions()[3]->menu(), sub);
    EXPECT_EQ(copy->actions()[3]->menu()->actions()[0]->data().toInt(), 3);
    EXPECT_EQ(CopyPopupMenu(nullptr), nullptr);
}

TEST(SystemMenuTest, ChosenCommandIsPostedAsASystemCommand)
{
    RecordingWidget window;
    window.setGeometry(50, 50, 200, 100);
    window.show();
    // Queued before ShowSystemMenu, which blocks until the popup closes; the keys are sent from
    // inside its event loop.
    QTimer::singleShot(50, [] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        // Restore is greyed, so the first Down lands on Move.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    EXPECT_TRUE(ShowSystemMenu(&window, 55, 55, nullptr, true));
    // The command is posted, not sent, so it arrives only once events are processed again.
    QTRY_COMPARE_WITH_TIMEOUT(window.received.size(), size_t(1), 2000);
    EXPECT_EQ(window.received.front(), std::make_pair(WM_SYSCOMMAND, SC_MOVE));
}

TEST(SystemMenuTest, OnlyTheIconCornerCountsAsASystemMenuClick)
{
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    window.show();
    const QPoint corner = window.frameGeometry().topLeft();
    EXPECT_TRUE(IsSystemMenuClick(&window, corner + QPoint(5, 5)));
    EXPECT_FALSE(IsSystemMenuClick(&window, corner + QPoint(0, 5)));
    // 16 is the first offset outside the corner, as 0 is the last one before it.
    EXPECT_FALSE(IsSystemMenuClick(&window, corner + QPoint(16, 5)));
    EXPECT_FALSE(CMenuSkinManager::GetInstance().OnCbt(HCBT_SYSCOMMAND, SC_MOVE, 1));
    // SC_MOUSEMENU with a zero last argument is left alone, just like a different command.
    EXPECT_FALSE(CMenuSkinManager::GetInstance().OnCbt(HCBT_SYSCOMMAND, SC_MOUSEMENU, 0));
}

} // namespace
