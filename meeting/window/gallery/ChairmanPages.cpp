// Gallery page of the chairman password entry.
#include "CChairManDlg.h"
#include "GalleryRegistry.h"

#include <QLineEdit>

// Shows one password dialog twice, first untouched and then with text put straight into its edit
// field by control id.
GALLERY_PAGE("dialog-chairman")
{
    CChairManDlg dialog;
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("empty"), dialog);
    dialog.GetControl<QLineEdit>(CChairManDlg::IDC_PASSWORD)->setText(QStringLiteral("chair123"));
    context.Shot(QStringLiteral("typed"), dialog);
}
