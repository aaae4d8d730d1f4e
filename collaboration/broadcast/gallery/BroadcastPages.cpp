// Gallery pages of the broadcast dialogs: the system broadcast with its text
// and the check box, the text broadcast with two lines sent.
#include "GalleryRegistry.h"
#include "SysbroadCastDlg.h"
#include "WordCastDlg.h"

#include <QCheckBox>
#include <QTextEdit>

GALLERY_PAGE("dialog-sysbroadcast")
{
    SysbroadCastDlg dialog;
    dialog.Create(nullptr, false);
    dialog.GetControl<QTextEdit>(SysbroadCastDlg::IDC_TEXT)
        ->setPlainText(context.Text(QStringLiteral("The meeting resumes at 14:00."), QStringLiteral("会议 14:00 继续。")));
    dialog.GetControl<QCheckBox>(SysbroadCastDlg::IDC_TO_NEW_USERS)->setChecked(true);
    // No sender is set and nothing is confirmed: the shot shows the dialog as it stands just
    // before sending.
    context.Shot(QStringLiteral("filled"), dialog);
}

GALLERY_PAGE("dialog-wordcast")
{
    WordCastDlg dialog;
    QTime now(9, 5, 7);
    // The lambda reads now at each send, so moving now to 9:05:08 below stamps the second text one
    // second after the first.
    dialog.SetClock([&] { return now; });
    dialog.Create(nullptr, false);
    auto* input = dialog.GetControl<QTextEdit>(WordCastDlg::IDC_INPUT);
    input->setPlainText(context.Text(QStringLiteral("Welcome to the launch."), QStringLiteral("欢迎参加发布会。")));
    // Confirming clears the input and leaves the dialog open, so the same edit takes the next
    // text.
    dialog.accept();
    now = QTime(9, 5, 8);
    input->setPlainText(context.Text(QStringLiteral("Slides follow."), QStringLiteral("稍后展示幻灯片。")));
    dialog.accept();
    // Not confirmed: the shot shows this text waiting in the input, under a history of two
    // entries.
    input->setPlainText(context.Text(QStringLiteral("Questions at the end"), QStringLiteral("最后提问")));
    context.Shot(QStringLiteral("history"), dialog);
}
