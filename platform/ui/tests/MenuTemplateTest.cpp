#include "MenuTemplate.h"

#include "UiTestApplication.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Two popups; the first holds a radio group, a separator, a nested submenu
// with a second radio group and a deeper submenu, and plain items after it.
constexpr MenuRow kRows[] = {
    {0, MenuRowKind::Popup, 0, "Main"},
    {1, MenuRowKind::Command, 101, "Data", 0, 1},
    {1, MenuRowKind::Command, 102, "Synthetic", MRS_CHECKED, 1},
    {1, MenuRowKind::Command, 103, "Video", 0, 1},
    {1, MenuRowKind::Separator},
    {1, MenuRowKind::Popup, 0, "Sync"},
    {2, MenuRowKind::Command, 201, "Auto", 0, 1},
    {2, MenuRowKind::Command, 202, "Manual", 0, 1},
    {2, MenuRowKind::Popup, 0, "Deeper"},
    {3, MenuRowKind::Command, 301, "Deep"},
    {1, MenuRowKind::Command, 104, "Lock", MRS_GRAYED},
    {1, MenuRowKind::Command, 105, "Topmost"},
    {0, MenuRowKind::Popup, 0, "Second"},
    {1, MenuRowKind::Command, 501, "Other"},
    {1, MenuRowKind::Command, 101, "Duplicate of Data"},
};
constexpr MenuTemplate kTemplate{900, kRows};

class MenuTemplateTest : public ::testing::Test, public UiTestApplicationFirst
{
protected:
    std::unique_ptr<QMenu> root{LoadMenuTemplate(kTemplate)};
    QMenu* main = GetSubMenu(root.get(), 0);
    QMenu* sync = GetSubMenu(main, 4);

    std::vector<int> Ids(const QMenu* menu) const
    {
        std::vector<int> ids;
        for (int position = 0; position < GetMenuItemCount(menu); ++position)
            ids.push_back(GetMenuItemID(menu, position));
        return ids;
    }
};

TEST_F(MenuTemplateTest, NestsRowsByLevelAndKeepsIdsInTheActionsData)
{
    ASSERT_NE(main, nullptr);
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(GetMenuItemCount(root.get()), 2);
    EXPECT_EQ(root->objectName(), QStringLiteral("menu900"));
    // 0 is a separator, -1 a submenu.
    EXPECT_EQ(Ids(main), (std::vector<int>{101, 102, 103, 0, -1, 104, 105}));
    EXPECT_EQ(Ids(sync), (std::vector<int>{201, 202, -1}));
    EXPECT_EQ(Ids(GetSubMenu(sync, 2)), (std::vector<int>{301}));
    EXPECT_EQ(Ids(GetSubMenu(root.get(), 1)), (std::vector<int>{501, 101}));
    EXPECT_EQ(main->title(), QStringLiteral("Main"));
    EXPECT_EQ(sync->title(), QStringLiteral("Sync"));

    QAction* deep = FindMenuCommand(root.get(), 301);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->data().toInt(), 301);
    EXPECT_EQ(deep->text(), QStringLiteral("Deep"));
    EXPECT_EQ(MenuCommandOf(deep), 301);
    EXPECT_EQ(MenuCommandOf(sync->menuAction()), 0);
    // The first match in depth-first order wins.
    EXPECT_EQ(FindMenuCommand(root.get(), 101)->text(), QStringLiteral("Data"));

    EXPECT_TRUE(IsMenuItemChecked(root.get(), 102));
    EXPECT_FALSE(IsMenuItemChecked(root.get(), 101));
    EXPECT_FALSE(IsMenuItemEnabled(root.get(), 104));
    EXPECT_TRUE(IsMenuItemEnabled(root.get(), 105));
}

TEST_F(MenuTemplateTest, OutOfRangeAndUnknownCommandsAnswerNothing)
{
    EXPECT_EQ(GetSubMenu(main, 0), nullptr); // a command, not a submenu
    EXPECT_EQ(GetSubMenu(main, 99), nullptr);
    EXPECT_EQ(GetSubMenu(main, -1), nullptr);
    EXPECT_EQ(GetSubMenu(nullptr, 0), nullptr);
    EXPECT_EQ(GetMenuItemID(main, 7), -1);
    EXPECT_EQ(GetMenuItemCount(nullptr), 0);
    EXPECT_EQ(FindMenuCommand(root.get(), 999), nullptr);
    EXPECT_EQ(FindMenuCommand(root.get(), 0), nullptr); // separators are no command 0
    EXPECT_FALSE(CheckMenuItem(root.get(), 999, true));
    EXPECT_FALSE(CheckMenuRadioItem(root.get(), 999));
    EXPECT_FALSE(EnableMenuItem(root.get(), 999, true));
    EXPECT_FALSE(SetMenuItemText(root.get(), 999, QStringLiteral("x")));
    EXPECT_FALSE(IsMenuItemChecked(root.get(), 999));
    EXPECT_FALSE(IsMenuItemEnabled(root.get(), 999));
    EXPECT_FALSE(CheckMenuItem(nullptr, 101, true));
}

TEST_F(MenuTemplateTest, RadioMarksStayWithinTheirGroupAndPopup)
{
    struct Step {
        int command;
        std::vector<int> checked; // of 101, 102, 103, 201, 202
    };
    const Step steps[] = {
        {103, {103}},
        {101, {101}},
        {201, {101, 201}}, // group 1 of the submenu is another group
        {202, {101, 202}},
        {102, {102, 202}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        ASSERT_TRUE(CheckMenuRadioItem(root.get(), step.command));
        for (int command : {101, 102, 103, 201, 202}) {
            const bool expected = std::find(step.checked.begin(), step.checked.end(), command) != step.checked.end();
            EXPECT_EQ(IsMenuItemChecked(root.get(), command), expected) << command;
        }
    }
    // No mark at all is a valid state of a group.
    EXPECT_TRUE(CheckMenuItem(root.get(), 202, false));
    EXPECT_FALSE(IsMenuItemChecked(root.get(), 201));
    EXPECT_FALSE(IsMenuItemChecked(root.get(), 202));
}

TEST_F(MenuTemplateTest, PlainItemsTakeMarksEnablingAndTexts)
{
    EXPECT_TRUE(CheckMenuItem(root.get(), 105, true));
    EXPECT_TRUE(IsMenuItemChecked(root.get(), 105));
    EXPECT_TRUE(CheckMenuItem(root.get(), 105, false));
    EXPECT_FALSE(IsMenuItemChecked(root.get(), 105));
    EXPECT_TRUE(EnableMenuItem(root.get(), 104, true));
    EXPECT_TRUE(IsMenuItemEnabled(root.get(), 104));
    EXPECT_TRUE(SetMenuItemText(root.get(), 301, QStringLiteral("深")));
    EXPECT_EQ(FindMenuCommand(root.get(), 301)->text(), QStringLiteral("深"));
}

// A choice by the user reports the command but leaves every mark where the
// program put it; the program sets marks in its handler.
TEST_F(MenuTemplateTest, ChoosingAnItemLeavesTheMarksToTheProgram)
{
    CheckMenuItem(root.get(), 105, true);
    CheckMenuRadioItem(root.get(), 201);
    struct Case {
        QMenu* menu;
        int command;
    };
    for (const Case& choice : {Case{main, 105}, Case{main, 103}, Case{main, 102}, Case{sync, 202}, Case{sync, 201}}) {
        SCOPED_TRACE(choice.command);
        QSignalSpy triggered(choice.menu, &QMenu::triggered);
        QAction* action = FindMenuCommand(choice.menu, choice.command);
        std::vector<bool> before;
        for (int command : {101, 102, 103, 105, 201, 202})
            before.push_back(IsMenuItemChecked(root.get(), command));

        choice.menu->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(choice.menu));
        QTest::mouseClick(choice.menu, Qt::LeftButton, {}, choice.menu->actionGeometry(action).center());
        ASSERT_EQ(triggered.count(), 1);
        EXPECT_EQ(MenuCommandOf(triggered.at(0).at(0).value<QAction*>()), choice.command);

        std::vector<bool> after;
        for (int command : {101, 102, 103, 105, 201, 202})
            after.push_back(IsMenuItemChecked(root.get(), command));
        EXPECT_EQ(after, before);
        choice.menu->hide();
    }
}

TEST_F(MenuTemplateTest, RemovesByCommandPositionAndIdentity)
{
    struct Case {
        const char* name;
        bool (*remove)(QMenu* root, QMenu* main, QMenu* sync);
        bool removed;
        std::vector<int> mainAfter;
        std::vector<int> syncAfter; // empty: the submenu is gone
    };
    const Case cases[] = {
        {"command at depth", [](QMenu* r, QMenu*, QMenu*) { return RemoveMenuCommand(r, 202); }, true,
         {101, 102, 103, 0, -1, 104, 105}, {201, -1}},
        {"first of a duplicated command", [](QMenu* r, QMenu*, QMenu*) { return RemoveMenuCommand(r, 101); }, true,
         {102, 103, 0, -1, 104, 105}, {201, 202, -1}},
        {"unknown command", [](QMenu* r, QMenu*, QMenu*) { return RemoveMenuCommand(r, 777); }, false,
         {101, 102, 103, 0, -1, 104, 105}, {201, 202, -1}},
        {"separator by position", [](QMenu*, QMenu* m, QMenu*) { return RemoveMenuPosition(m, 3); }, true,
         {101, 102, 103, -1, 104, 105}, {201, 202, -1}},
        {"position out of range", [](QMenu*, QMenu* m, QMenu*) { return RemoveMenuPosition(m, 7); }, false,
         {101, 102, 103, 0, -1, 104, 105}, {201, 202, -1}},
        {"submenu by identity", [](QMenu* r, QMenu*, QMenu* s) { return RemoveSubMenu(r, s); }, true,
         {101, 102, 103, 0, 104, 105}, {}},
        {"item by identity", [](QMenu* r, QMenu*, QMenu*) { return RemoveMenuItem(r, FindMenuCommand(r, 301)); }, true,
         {101, 102, 103, 0, -1, 104, 105}, {201, 202, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMenu> fresh(LoadMenuTemplate(kTemplate));
        QMenu* freshMain = GetSubMenu(fresh.get(), 0);
        QPointer<QMenu> freshSync = GetSubMenu(freshMain, 4);
        EXPECT_EQ(c.remove(fresh.get(), freshMain, freshSync), c.removed);
        EXPECT_EQ(Ids(freshMain), c.mainAfter);
        if (c.syncAfter.empty())
            EXPECT_TRUE(freshSync.isNull()); // deleted with its items
        else
            EXPECT_EQ(Ids(freshSync), c.syncAfter);
    }
}

// Two appliers may both remove one submenu: the second removal must neither
// take the item that moved up into its place nor anything else.
TEST_F(MenuTemplateTest, RemovingByIdentityTwiceLosesNothingElse)
{
    QMenu* const removed = sync;
    QPointer<QAction> deep = FindMenuCommand(root.get(), 301);
    EXPECT_TRUE(RemoveSubMenu(root.get(), removed));
    EXPECT_TRUE(deep.isNull());
    EXPECT_FALSE(RemoveSubMenu(root.get(), removed));
    EXPECT_EQ(Ids(main), (std::vector<int>{101, 102, 103, 0, 104, 105}));

    QAction* const lock = FindMenuCommand(root.get(), 104);
    EXPECT_TRUE(RemoveMenuItem(root.get(), lock));
    EXPECT_FALSE(RemoveMenuItem(root.get(), lock));
    EXPECT_FALSE(RemoveMenuItem(root.get(), nullptr));
    EXPECT_EQ(Ids(main), (std::vector<int>{101, 102, 103, 0, 105}));
    EXPECT_FALSE(CheckMenuItem(root.get(), 104, true)); // marks on removed items have no effect
}

} // namespace
