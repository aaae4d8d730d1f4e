/*
 * Takes one announcement from the user and hands it, with the state of a check box, to a callback.
 * The controls come from a static template; OnInitDialog then skins them, fills in their texts and
 * connects the two buttons. Confirming reads the controls, calls the callback if one is set, and
 * ends the dialog with IDOK.
 */
#include "SysbroadCastDlg.h"

#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <array>

namespace {

using K = DialogControlKind;
using D = SysbroadCastDlg;

constexpr std::array kControls = {
    DialogControl{D::IDC_TITLE, K::Static, 7, 7, 256, 10},
    DialogControl{D::IDC_TEXT, K::Edit, 7, 20, 256, 150, "", DCS_MULTILINE},
    DialogControl{D::IDC_TO_NEW_USERS, K::CheckBox, 7, 176, 256, 12, "", DCS_AUTOCHECK},
    DialogControl{IDOK, K::PushButton, 150, 193, 55, 14, "", DCS_DEFAULT},
    DialogControl{IDCANCEL, K::PushButton, 208, 193, 55, 14},
};

const DialogTemplate kTemplate{D::IDD, 270, 214, "MS Shell Dlg", 8, kControls, ""};

struct ControlText
{
    int id;
    const QString* text;
};

// Pointers, not copies: ApplyLanguage reads the strings each time it runs, so a changed language
// reaches the controls.
const std::array kTexts = {
    ControlText{IDOK, &g_CM_label_Send},
    ControlText{IDCANCEL, &g_rotation_cancel},
    ControlText{D::IDC_TITLE, &g_CM_label_SysBrroadtitle},
    ControlText{D::IDC_TO_NEW_USERS, &g_CM_label_BroadCastToNewUser},
};

} // namespace

SysbroadCastDlg::SysbroadCastDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

SysbroadCastDlg::~SysbroadCastDlg() = default;

bool SysbroadCastDlg::OnInitDialog()
{
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    if (QWidget* check = GetDlgItem(IDC_TO_NEW_USERS))
        dsSkinWindow(check, 104, QStringLiteral("checkme.button"), 1);
    ApplyLanguage();
    // Keeping the text for later joiners has to be chosen anew in each dialog.
    if (auto* check = GetControl<QCheckBox>(IDC_TO_NEW_USERS))
        check->setChecked(false);
    // The dialog's buttons are its own: nothing routes their clicks for it.
    if (auto* send = GetControl<QAbstractButton>(IDOK))
        connect(send, &QAbstractButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = GetControl<QAbstractButton>(IDCANCEL))
        connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    return true;
}

void SysbroadCastDlg::ApplyLanguage()
{
    setWindowTitle(g_CM_label_SysBrroadCast);
    for (const ControlText& entry : kTexts) {
        QWidget* control = GetDlgItem(entry.id);
        // The check box is a QAbstractButton too and takes this branch, with its text trimmed; the
        // title label gets its text untrimmed. An id without a control gives null, which both
        // casts pass on, so the entry is skipped.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(entry.text->trimmed());
        else if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(*entry.text);
    }
}

void SysbroadCastDlg::OnOK()
{
    const auto* edit = GetControl<QTextEdit>(IDC_TEXT);
    const auto* check = GetControl<QCheckBox>(IDC_TO_NEW_USERS);
    // An empty text goes like any other: the sender decides what to say.
    if (m_sender)
        m_sender(edit ? edit->toPlainText().toStdString() : std::string(), check && check->isChecked());
    // Ends the dialog whether or not a sender was set, and only after the controls were read.
    EndDialog(IDOK);
}
