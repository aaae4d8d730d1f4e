// Gallery pages of the top bar, its chairman, apply-chairman and tools menus,
// and the chairman's rights and web-base-count dialogs.
#include "CMeetingApp.h"
#include "CRightsManagementDlg.h"
#include "CSetWebBaseDlg.h"
#include "CTopDlg.h"
#include "GalleryRegistry.h"
#include "TestMeetingCore.h"
#include "TopBarMenus.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>

namespace {

namespace M = TopBarMenus;

// Opens the menu with popup(), which returns at once, where exec() would hold the page until
// someone chose an item. A null menu, as for an id the bar has no menu for, leaves the page one
// picture short and the rest go on.
void ShotMenu(GalleryContext& context, const QString& state, QMenu* menu)
{
    if (!menu)
        return;
    menu->popup(QPoint(20, 20));
    // The first item is made active so that the picture also shows how a highlighted item is
    // drawn. An empty menu has no first item to ask for.
    if (!menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().first());
    // Delivers the pending show and paint events, so that the menu is laid out and drawn before
    // its picture is taken.
    QApplication::processEvents();
    context.Shot(state, *menu);
    menu->hide();
}

// The meeting as the bar reads it: every button's feature on.
void ResetFeatures(TestMeetingCore& core, int productType)
{
    core.m_nProductType = productType;
    core.m_features.video = core.m_features.audio = core.m_features.docList = true;
    core.m_features.backgroundMusic = true;
    core.m_nMonitorCount = 1;
}

} // namespace

// Takes three pictures for each product type, six in all, named like "type0-idle". One bar serves
// all three, so its state adds up: the chairman's flag set for the second picture still holds in
// the third. Each type gets a new bar, so nothing carries over from type 0 to type 1.
GALLERY_PAGE("panel-top-bar")
{
    TestMeetingCore core;
    for (int productType : {0, 1}) {
        ResetFeatures(core, productType);
        CTopDlg bar(core);
        bar.Create(nullptr, false);
        bar.resize(1100, 30);
        bar.ApplyProductType();
        const QString type = QStringLiteral("type%1-").arg(productType);
        context.Shot(type + QStringLiteral("idle"), bar);
        bar.SetChairman(true);
        bar.SetSpeakState(1);
        bar.SetControlState(2);
        bar.SetBackgroundMusicState(false);
        bar.SetLiveState(1);
        bar.SetServerRecordState(1);
        context.Shot(type + QStringLiteral("chairman-speaking"), bar);
        // From here on just the states that differ from the second picture are set. The background
        // music state is left as it was.
        bar.SetSpeakState(2);
        bar.SetControlState(1);
        bar.SetLiveState(2);
        bar.SetServerRecordState(0);
        bar.EnableTools(false);
        context.Shot(type + QStringLiteral("waiting-tools-off"), bar);
    }
}

GALLERY_PAGE("menu-top-bar")
{
    TestMeetingCore core;
    ResetFeatures(core, 0);
    CTopDlg bar(core);
    bar.Create(nullptr, false);
    bar.ApplyProductType();
    // The checks are set before the chairman menu is opened, so that its picture has them.
    bar.SetChairmanModeCheck(true);
    bar.SetLockRoomCheck(true);
    bar.SetSyncVideoChecks(true, true);
    ShotMenu(context, QStringLiteral("chairman"), bar.Menu(M::IDR_CHAIRMAN));
    ShotMenu(context, QStringLiteral("apply-chairman"), bar.Menu(M::IDR_APPLY_CHAIRMAN));
    // Given before the tools menu is taken. The two-monitor bar below gets the same right, so the
    // two tools pictures differ in the monitor count alone.
    bar.SetRecordRight(true);
    ShotMenu(context, QStringLiteral("tools"), bar.Menu(M::IDR_TOOLS));
    ShotMenu(context, QStringLiteral("layout"), bar.Menu(M::IDR_LAYOUT));
    ShotMenu(context, QStringLiteral("language"), bar.Menu(M::IDR_LANGUAGE));
    // The full-screen item shows only with two monitors.
    TestMeetingCore twoMonitorCore;
    ResetFeatures(twoMonitorCore, 0);
    // Has to follow ResetFeatures(), which sets the count back to 1.
    twoMonitorCore.m_nMonitorCount = 2;
    CTopDlg twoMonitors(twoMonitorCore);
    twoMonitors.Create(nullptr, false);
    twoMonitors.ApplyProductType();
    twoMonitors.SetRecordRight(true);
    ShotMenu(context, QStringLiteral("tools-two-monitors"), twoMonitors.Menu(M::IDR_TOOLS));

    // A core and bar of their own for product type 1, with no checks and no record right, so these
    // menus show their state as created.
    TestMeetingCore liveCore;
    ResetFeatures(liveCore, 1);
    CTopDlg live(liveCore);
    live.Create(nullptr, false);
    live.ApplyProductType();
    ShotMenu(context, QStringLiteral("chairman-type1"), live.Menu(M::IDR_CHAIRMAN));
    ShotMenu(context, QStringLiteral("record-type1"), live.Menu(M::IDR_RECORD));
    ShotMenu(context, QStringLiteral("live-type1"), live.Menu(M::IDR_LIVE));
}

GALLERY_PAGE("dialog-rights")
{
    TestMeetingCore core;
    CRightsManagementDlg dialog(core);
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("default"), dialog);
}

GALLERY_PAGE("dialog-web-base-count")
{
    TestMeetingCore core;
    CSetWebBaseDlg dialog(core);
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("empty"), dialog);
    // The number goes in through the dialog's own edit field after the first picture, so "empty"
    // and "typed" come from one dialog.
    dialog.GetControl<QLineEdit>(CSetWebBaseDlg::IDC_COUNT)->setText(QStringLiteral("250"));
    context.Shot(QStringLiteral("typed"), dialog);
}
