// Gallery pages of the invitation link and the messenger invitation.
#include "CIMInviteDlg.h"
#include "CInviteDlg.h"
#include "GalleryRegistry.h"

#include <QListWidget>

GALLERY_PAGE("dialog-invite")
{
    CInviteDlg dialog;
    dialog.SetInviteLink("127.0.0.1:8080", "1001");
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("link"), dialog);
}

GALLERY_PAGE("dialog-iminvite")
{
    CIMInviteDlg dialog;
    // Account 1 is the local one and nobody is given as present, so all three contacts stay on
    // offer.
    dialog.SetContacts({{QStringLiteral("Bea Lindqvist"), 2}, {QStringLiteral("Cid"), 3}, {QStringLiteral("Dee"), 4}},
                       1, {});
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("contacts"), dialog);
    // Row 1 is Cid, and OnAdd works on the current row, so the row has to be set first.
    dialog.GetControl<QListWidget>(CIMInviteDlg::IDC_CONTACTS)->setCurrentRow(1);
    dialog.OnAdd();
    context.Shot(QStringLiteral("one-chosen"), dialog);
}
