/*
 * Checks the context menu of CEditEx: which entries it enables and what the chosen ones do.
 * BuildContextMenu gives each entry a command number as its data, and OnCommand carries that
 * number out, so most tests join the two without opening a menu. The last test goes the whole way
 * through a real popup.
 */
#include "CEditEx.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class CEditExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The texts are set on the class and not on one edit, so they must be in place before a
        // menu is built.
        CEditEx::SetMenuTexts({QStringLiteral("Undo"), QStringLiteral("Cut"), QStringLiteral("Copy"),
                               QStringLiteral("Paste"), QStringLiteral("Delete"), QStringLiteral("Select all")});
        // The clipboard is shared by all tests and outlives the fixture; text left by an earlier
        // copy would enable Paste.
        QApplication::clipboard()->clear();
        edit.setText(QStringLiteral("hello world"));
        edit.show();
    }
    QAction* At(QMenu& menu, int position) { return menu.actions().at(position); }
    CEditEx edit;
};

TEST_F(CEditExTest, CutShowsCutAndCutsCopyShowsCopyAndCopies)
{
    edit.setSelection(0, 5);
    auto menu = edit.BuildContextMenu();
    // The positions are Undo 0, separator 1, Cut 2, Copy 3, Paste 4, Delete 5, separator 6 and
    // Select all 7.
    ASSERT_EQ(menu->actions().size(), 8);
    QAction* cut = At(*menu, 2);
    QAction* copy = At(*menu, 3);
    EXPECT_EQ(cut->text(), QStringLiteral("Cut"));
    EXPECT_EQ(cut->data().toInt(), CEditEx::kCut);
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));
    EXPECT_EQ(copy->data().toInt(), CEditEx::kCopy);

    ASSERT_TRUE(edit.OnCommand(copy->data().toInt()));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
    EXPECT_EQ(edit.text(), QStringLiteral("hello world")) << "copy leaves the text";

    // The menu was built for another selection, but a command works on the one that exists when it
    // runs.
    edit.setSelection(6, 5);
    ASSERT_TRUE(edit.OnCommand(cut->data().toInt()));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("world"));
    EXPECT_EQ(edit.text(), QStringLiteral("hello ")) << "cut removes the selection";
}

TEST_F(CEditExTest, ReadOnlyEditWithASelectionOffersOnlyCopyAndSelectAll)
{
    edit.setReadOnly(true);
    edit.setSelection(2, 3);
    // With text on the clipboard, only the read-only state can be what keeps Paste grey.
    QApplication::clipboard()->setText(QStringLiteral("pasteable"));
    auto menu = edit.BuildContextMenu();
    std::vector<QString> enabled;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isEnabled())
            enabled.push_back(action->text());
    }
    EXPECT_EQ(enabled, (std::vector<QString>{QStringLiteral("Copy"), QStringLiteral("Select all")}));
}

TEST_F(CEditExTest, GreysWhatCannotApply)
{
    edit.selectAll();
    auto menu = edit.BuildContextMenu();
    EXPECT_FALSE(At(*menu, 7)->isEnabled()) << "everything already selected";
    EXPECT_FALSE(At(*menu, 4)->isEnabled()) << "no text on the clipboard";
    // Setting the text in SetUp clears the line edit's undo history, so it doesn't count as a step
    // to undo.
    EXPECT_FALSE(At(*menu, 0)->isEnabled()) << "nothing to undo";
    EXPECT_TRUE(At(*menu, 1)->isSeparator());
    EXPECT_TRUE(At(*menu, 6)->isSeparator());

    edit.deselect();
    auto menu2 = edit.BuildContextMenu();
    EXPECT_TRUE(At(*menu2, 7)->isEnabled());
    EXPECT_FALSE(At(*menu2, 2)->isEnabled());
    EXPECT_FALSE(At(*menu2, 3)->isEnabled());
    EXPECT_FALSE(At(*menu2, 5)->isEnabled());
    // An unknown command number is refused with false.
    EXPECT_FALSE(edit.OnCommand(12345));
}

TEST_F(CEditExTest, ContextMenuRunsTheChosenCommand)
{
    edit.setSelection(0, 5);
    // The timer is set first because sending the event below returns only when the menu has
    // closed.
    QTimer::singleShot(50, [] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        // Undo is greyed: the first Down lands on Cut, the second on Copy.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&edit, &event);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
    EXPECT_EQ(edit.text(), QStringLiteral("hello world"));
}

} // namespace
