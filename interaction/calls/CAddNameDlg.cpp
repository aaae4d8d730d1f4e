/*
 * Shows a modal form with a multi-line edit and hands the typed text back to its caller.
 * OnInitDialog sets the texts and skin and wires the two buttons; OnOK stores the text in
 * m_strText and ends the dialog with IDOK, after which the caller reads it.
 */
#include "CAddNameDlg.h"

#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <array>

namespace {

using K = DialogControlKind;
using D = CAddNameDlg;

constexpr std::array kControls = {
    DialogControl{D::IDC_TEXT, K::Static, 7, 7, 200, 10, ""},
    DialogControl{D::IDC_NAMES, K::Edit, 7, 20, 200, 100, "", DCS_MULTILINE},
    DialogControl{D::IDC_OK, K::PushButton, 95, 128, 54, 14, "", DCS_DEFAULT},
    DialogControl{D::IDC_CANCEL, K::PushButton, 153, 128, 54, 14, ""},
};

const DialogTemplate kTemplate{D::IDD, 214, 150, "MS Shell Dlg", 8, kControls, ""};

QString EditText(QWidget* edit)
{
    // A missing control or one of another type yields an empty string.
    if (auto* rich = qobject_cast<QTextEdit*>(edit))
        return rich->toPlainText();
    return {};
}

} // namespace

CAddNameDlg::CAddNameDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CAddNameDlg::~CAddNameDlg() = default;

bool CAddNameDlg::OnInitDialog()
{
    setWindowTitle(g_Prize_label_Title);
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    GetControl<QLabel>(IDC_TEXT)->setText(g_Prize_label_Text);
    auto* ok = GetControl<QPushButton>(IDC_OK);
    auto* cancel = GetControl<QPushButton>(IDC_CANCEL);
    ok->setText(g_rotation_ok);
    cancel->setText(g_rotation_cancel);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    return true;
}

void CAddNameDlg::OnOK()
{
    // The text is taken while the edit control is still there, before the dialog ends. Nothing
    // else here writes m_strText.
    m_strText = EditText(GetDlgItem(IDC_NAMES));
    EndDialog(IDOK);
}
