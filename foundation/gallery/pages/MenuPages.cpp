// Gallery pages of the skinned popup menus, with the top bar's settings and
// with the defaults.
#include "CMenuSkinManager.h"
#include "GalleryRegistry.h"
#include "MenuSkin.h"
#include "SystemColors.h"

#include <QApplication>
#include <QMenu>

namespace {

// Shows one menu with the skin settings in force at the time of the call, so the caller must set
// them first.
void ShowMenu(GalleryContext& context, const QString& state)
{
    QMenu menu;
    menu.addAction(context.Text(QStringLiteral("Language"), QStringLiteral("语言")));
    menu.addAction(context.Text(QStringLiteral("Settings"), QStringLiteral("设置")));
    menu.addAction(context.Text(QStringLiteral("Record (not allowed)"), QStringLiteral("录制（不允许）")))
        ->setEnabled(false);
    menu.addSeparator();
    menu.addAction(context.Text(QStringLiteral("Exit"), QStringLiteral("退出")));
    menu.popup(QPoint(20, 20));
    // Index 1 is "Settings". The picture thus has a highlighted entry right above the disabled one
    // at index 2.
    menu.setActiveAction(menu.actions().at(1));
    QApplication::processEvents();
    context.Shot(state, menu);
    menu.hide();
}

} // namespace

GALLERY_PAGE("menu")
{
    InitMenuSkin(MENU_SKIN_SIDEBAND, 10, false);
    ShowMenu(context, QStringLiteral("defaults"));

    // The top bar's look.
    InitMenuSkin(MENU_SKIN_FLATBORDER, 8, false);
    // These colours are global, so the defaults picture has to come first.
    SetMenuSysColor(COLOR_MENU, RGB(233, 244, 254));
    SetMenuSysColor(COLOR_WINDOWTEXT, RGB(0, 0, 0));
    SetMenuSysColor(COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255));
    SetMenuSysColor(COLOR_BTNSHADOW, RGB(70, 100, 130));
    ShowMenu(context, QStringLiteral("top-bar"));
    // The page runs once for each language in one process; without this the next run would start
    // with the top bar's colours still in the table.
    CMenuSkinManager::GetInstance().ColorTable().Release();
}
