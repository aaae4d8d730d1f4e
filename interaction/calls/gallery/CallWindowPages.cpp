// Gallery pages of the prize-draw window, the dial pad and the H.323 window.
#include "CH323Dlg.h"
#include "CMakeCallDlg.h"
#include "CPrizeDlg.h"
#include "GalleryRegistry.h"
#include "LanguageTexts.h"

GALLERY_PAGE("dialog-prize")
{
    CPrizeDlg dialog;
    dialog.SetDrawHost(false);
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("waiting"), dialog);
    dialog.ShowResult(g_Prize_label_PrizeUser + QStringLiteral("Bob"));
    context.Shot(QStringLiteral("winner"), dialog);
}

GALLERY_PAGE("dialog-makecall")
{
    CMakeCallDlg dialog;
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("idle"), dialog);
    dialog.SetCallState(CMakeCallDlg::kActive);
    context.Shot(QStringLiteral("active"), dialog);
}

GALLERY_PAGE("dialog-h323")
{
    CH323Dlg dialog;
    dialog.Create(nullptr, false);
    dialog.SetCallState(CH323Dlg::kRinging);
    context.Shot(QStringLiteral("ringing"), dialog);
}
