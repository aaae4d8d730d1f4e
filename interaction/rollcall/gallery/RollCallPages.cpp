// Gallery pages of the roll call: the set-up and the countdown (the two
// modes of one window) and the result list.
#include "CNamedDlg.h"
#include "CNamedResultDlg.h"
#include "GalleryRegistry.h"

GALLERY_PAGE("dialog-rollcall")
{
    CNamedDlg setup;
    setup.Create(nullptr, false);
    context.Shot(QStringLiteral("setup"), setup);
    CNamedDlg countdown;
    countdown.SetMode(CNamedDlg::kCountdown, 21);
    countdown.Create(nullptr, false);
    countdown.Tick();
    context.Shot(QStringLiteral("countdown"), countdown);
}

GALLERY_PAGE("dialog-rollcall-result")
{
    CNamedResultDlg dialog;
    dialog.Create(nullptr, false);
    dialog.SetInvitedUserCount(3);
    dialog.AddRow(QStringLiteral("Test"), true, true);
    dialog.AddRow(QStringLiteral("Bea Lindqvist"), true, false);
    dialog.AddRow(QStringLiteral("Cid"), false, true);
    dialog.UpdateSummary();
    context.Shot(QStringLiteral("rows"), dialog);
}
