/*
 * Pops up real menus under the skin, grabs them as images and compares single pixels and widths
 * with the colours and sizes that were configured. The skin's settings live in one shared manager,
 * so each test that shows menus calls InitMenuSkin with its own flags first, while the fixture's
 * TearDown releases the colours and clears the painter. Two tests instead attach skin windows by
 * hand to check the owner link between a submenu and its parent. Pixel checks index the image with
 * widget coordinates, which needs a device pixel ratio of 1.
 */
#include "CMenuSkinManager.h"
#include "DrawingUtilities.h"
#include "MenuSkin.h"
#include "SkinKit.h"
#include "SystemColors.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

class MenuSkinTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        CMenuSkinManager::GetInstance().ColorTable().Release();
        // A test may install a painter that lives on its own stack, so the global pointer must not
        // be left for the next test.
        SetMenuPainter(nullptr);
    }
    std::unique_ptr<QMenu> MakeMenu()
    {
        auto menu = std::make_unique<QMenu>();
        menu->addAction(QStringLiteral("Open"));
        menu->addAction(QStringLiteral("Disabled entry"))->setEnabled(false);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Close"));
        return menu;
    }
    // Shows the menu, grabs it, and hides it again.
    QImage Shown(QMenu& menu)
    {
        menu.popup(QPoint(100, 100));
        // Lets the pending show and paint events run, so that the grab sees the menu as laid out
        // on screen.
        QApplication::processEvents();
        QImage image = menu.grab().toImage();
        shownWidth = menu.width();
        // Looked up before hide(), while the menu is still shown; a menu without a skin window
        // leaves an empty rectangle in client.
        CMenuSkinWindow* window = CMenuSkinManager::GetInstance().FindMenuWindow(&menu);
        client = window ? window->ClientRect() : QRect();
        menu.hide();
        QApplication::processEvents();
        return image;
    }
    int shownWidth = 0;
    QRect client;
};

TEST_F(MenuSkinTest, ASubmenusWindowNeverKeepsItsGoneOwner)
{
    ASSERT_TRUE(InitMenuSkin(MENU_SKIN_FLATBORDER, 8, false));
    CMenuSkinManager& manager = CMenuSkinManager::GetInstance();
    auto parent = MakeMenu();
    QMenu* mode = parent->addMenu(QStringLiteral("Meeting Mode"));
    mode->addAction(QStringLiteral("Chairman Control"));
    // Attached directly, without a popup, so the owner link can be set by hand below.
    ASSERT_TRUE(manager.AttachMenuWindow(parent.get()));
    ASSERT_TRUE(manager.AttachMenuWindow(mode));
    // The submenu's window points at its parent's, as when it opened from it.
    manager.FindMenuWindow(mode)->SetOwner(manager.FindMenuWindow(parent.get()));
    // The parent closes (Escape) while the submenu's window stays.
    manager.DetachMenuWindow(parent.get());
    // Owner() is a raw pointer that cannot notice a deletion, so detaching the parent has to clear
    // it in the submenu's window.
    EXPECT_EQ(manager.FindMenuWindow(mode)->Owner(), nullptr);
    // Opened again, with its parent: no freed owner is looked at.
    parent->popup(QPoint(100, 100));
    QApplication::processEvents();
    mode->popup(QPoint(200, 100));
    QApplication::processEvents();
    mode->hide();
    parent->hide();
    QApplication::processEvents();
}

TEST_F(MenuSkinTest, APopupOfAHiddenRootMenuOpensWhereItIsAsked)
{
    ASSERT_TRUE(InitMenuSkin(MENU_SKIN_FLATBORDER, 8, false));
    CMenuSkinManager& manager = CMenuSkinManager::GetInstance();
    // A menu template: a root that is never shown, holding the popup a button opens.
    QMenu root;
    QMenu* tools = root.addMenu(QStringLiteral("Tools"));
    tools->addAction(QStringLiteral("Always on Top"));
    ASSERT_TRUE(manager.AttachMenuWindow(&root)); // restyled by the skin kit, never shown
    ASSERT_TRUE(manager.AttachMenuWindow(tools));
    manager.FindMenuWindow(tools)->SetOwner(manager.FindMenuWindow(&root));
    tools->popup(QPoint(300, 120));
    QApplication::processEvents();
    EXPECT_EQ(tools->pos(), QPoint(300, 120)) << "moved beside the hidden root";
    tools->hide();
    QApplication::processEvents();
    // Undoes the manual attachments while both menus still exist; root owns tools and goes at the
    // end of the test.
    manager.DetachMenuWindow(tools);
    manager.DetachMenuWindow(&root);
}

TEST_F(MenuSkinTest, TopBarSettingsGiveAFlatBorderAndNoSideBand)
{
    ASSERT_TRUE(InitMenuSkin(MENU_SKIN_FLATBORDER, 8, false));
    SetMenuSysColor(COLOR_MENU, RGB(233, 244, 254));
    SetMenuSysColor(COLOR_WINDOWTEXT, RGB(0, 0, 0));
    SetMenuSysColor(COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255));
    SetMenuSysColor(COLOR_BTNSHADOW, RGB(70, 100, 130));
    // RGB(0, 0, 0) is 0, yet the table gives back 1, so reading a colour does not always return
    // the value that was set.
    EXPECT_EQ(GetMenuSysColor(COLOR_WINDOWTEXT), 1u) << "black is kept as 1";

    auto menu = MakeMenu();
    QImage image = Shown(*menu);
    const QColor border(70, 100, 130);
    const QColor background(233, 244, 254);
    EXPECT_EQ(image.pixelColor(0, 0), border);
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), border);
    EXPECT_EQ(image.pixelColor(0, image.height() / 2), border);
    // The border is one pixel wide but the frame three, so (1, 1) is already frame background.
    EXPECT_EQ(image.pixelColor(1, 1), background);
    // x = 4 is past the left frame, and the row height - 2 lies just above the bottom border,
    // inside the bottom frame.
    EXPECT_EQ(image.pixelColor(4, image.height() - 2), background);
    // The width of 8 passed above has no effect without MENU_SKIN_SIDEBAND: the client area still
    // starts at 3.
    EXPECT_EQ(client.left(), CMenuSkinWindow::kFrame) << "no band, so not widened";
}

TEST_F(MenuSkinTest, DefaultsAddARaisedBorderAndAShadedBandTenPixelsWide)
{
    ASSERT_TRUE(InitMenuSkin(MENU_SKIN_FLATBORDER, 10, false));
    // A menu with the same entries and no band gives the reference width, so the check below does
    // not depend on the font.
    auto flat = MakeMenu();
    Shown(*flat);
    const int flatWidth = shownWidth;

    ASSERT_TRUE(InitMenuSkin(MENU_SKIN_SIDEBAND, 10, false));
    auto banded = MakeMenu();
    QImage image = Shown(*banded);
    EXPECT_EQ(shownWidth, flatWidth + 10);
    EXPECT_EQ(client.left(), CMenuSkinWindow::kFrame + 10);
    // No colours are set here, so this is the default shadow colour scaled by 0.9.
    const QColor band = ColorrefToQColor(ScaleColor(GetMenuSysColor(COLOR_BTNSHADOW), 0.9f));
    EXPECT_EQ(image.pixelColor(3, image.height() / 2), band);
    // The band starts after the 3-pixel frame and is 10 wide, so it covers x = 3 to 12, and 13 is
    // the first pixel beyond it.
    EXPECT_EQ(image.pixelColor(12, image.height() / 2), band);
    EXPECT_NE(image.pixelColor(13, image.height() / 2), band);
    // A raised border is light at the top left and dark at the bottom right.
    EXPECT_EQ(image.pixelColor(0, 0), ColorrefToQColor(GetMenuSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1),
              ColorrefToQColor(GetMenuSysColor(COLOR_BTNSHADOW)));
}

TEST_F(MenuSkinTest, DisabledEntriesStayReadable)
{
    ASSERT_TRUE(InitMenuSkin(MENU_SKIN_FLATBORDER, 8, false));
    SetMenuSysColor(COLOR_MENU, RGB(233, 244, 254));
    auto menu = MakeMenu();
    menu->popup(QPoint(100, 100));
    QApplication::processEvents();
    // Index 1 is the disabled entry; its rectangle is taken while the menu is shown and laid out.
    const QRect item = menu->actionGeometry(menu->actions().at(1));
    QImage image = menu->grab().toImage();
    menu->hide();
    // Counts the pixels in the entry's rectangle that differ from the background; text drawn in
    // the menu colour would leave none.
    int inked = 0;
    for (int y = item.top(); y <= item.bottom(); ++y) {
        for (int x = item.left(); x <= item.right(); ++x)
            inked += image.pixelColor(x, y) != QColor(233, 244, 254);
    }
    EXPECT_GT(inked, 10) << "the disabled text is not drawn in the menu colour";
}

// Takes over the side band and returns false for the other parts, which leaves them to the default
// painting.
class BandPainter : public IMenuPainter {
public:
    bool PaintFrameBorder(QPainter&, const QRect&) override { return false; }
    bool PaintSideBand(QPainter& painter, const QRect& band, int) override
    {
        painter.fillRect(band, ColorrefToQColor(GetMenuSysColor(COLOR_BTNSHADOW)));
        return true;
    }
    bool PaintClientBackground(QPainter&, const QRect&, const QRect&) override { return false; }
    bool PaintFrameBackground(QPainter&, const QRect&) override { return false; }
};

TEST_F(MenuSkinTest, APainterTakesOverTheSideBand)
{
    ASSERT_TRUE(InitMenuSkin(MENU_SKIN_SIDEBAND | MENU_SKIN_FLATBORDER, 8, false));
    SetMenuSysColor(COLOR_BTNSHADOW, RGB(70, 100, 130));
    // Declared before the menu, so it outlives the menu that is painted through the global
    // pointer.
    BandPainter painter;
    SetMenuPainter(&painter);
    auto menu = MakeMenu();
    QImage image = Shown(*menu);
    // With a width of 8 the band covers x = 3 to 10. The default band would be scaled by 0.9, to
    // about (63, 90, 117), so the unscaled colour shows that the painter drew it.
    EXPECT_EQ(image.pixelColor(5, image.height() / 2), QColor(70, 100, 130));
}

TEST_F(MenuSkinTest, SkinKitMenusAreSkinnedToo)
{
    ASSERT_TRUE(InitMenuSkin(MENU_SKIN_FLATBORDER, 8, false));
    SetMenuSysColor(COLOR_MENU, RGB(233, 244, 254));
    SetMenuSysColor(COLOR_BTNSHADOW, RGB(70, 100, 130));
    auto menu = MakeMenu();
    QImage image;
    // dsTrackPopupMenu below does not return until the menu closes, so the grab and the close are
    // queued beforehand and run while it is tracking.
    QTimer::singleShot(50, [&] {
        image = menu->grab().toImage();
        menu->close();
    });
    dsTrackPopupMenu(menu.get(), TPM_RETURNCMD, 100, 100, nullptr);
    // A null image means the timer did not fire during tracking, and the pixel checks would mean
    // nothing.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(0, 0), QColor(70, 100, 130));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(233, 244, 254));
}

TEST_F(MenuSkinTest, OnlyBeforeXpDoesNothingHere)
{
    // The version check returns before the manager is touched, so no hook or appearance changes.
    EXPECT_FALSE(InitMenuSkin(MENU_SKIN_SIDEBAND, 10, true));
}

} // namespace
