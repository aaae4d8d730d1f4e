// Gallery pages of the recording dialogs: the record dialog with its default
// path, and the record-address dialog in both modes. Neither is reachable
// from the meeting window yet; these pages show them as they will be run:
// modal, over the meeting window, after the record command (CRecordAddrDlg
// in mode 1 after a vote's "other" answer).
#include "CRecordAddrDlg.h"
#include "CRecordDlg.h"
#include "GalleryRegistry.h"
#include "ShellFolders.h"

GALLERY_PAGE("dialog-record")
{
    CRecordDlg dialog(nullptr, QDateTime(QDate(2024, 2, 3), QTime(9, 5)));
    dialog.Create(nullptr, false);
    dialog.show();
    context.Shot(QStringLiteral("default"), dialog);
}

GALLERY_PAGE("dialog-record-address")
{
    const struct
    {
        const char* state;
        int mode;
        QString text;
    } modes[] = {
        {"path", 0, UserDataFolder() + QStringLiteral("/Record/202402030905.asf")},
        {"other-vote", 1, context.Text(QStringLiteral("Next Tuesday"), QStringLiteral("下周二"))},
    };
    for (const auto& mode : modes) {
        CRecordAddrDlg dialog;
        dialog.SetContent(mode.mode, mode.text);
        dialog.Create(nullptr, false);
        dialog.show();
        context.Shot(QString::fromLatin1(mode.state), dialog);
    }
}
