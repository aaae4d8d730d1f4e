/*
 * Shows a modal prompt for the chairman password and hands the typed text to the caller in
 * m_strPassword. Submitting accepts the dialog only when something was typed; cancelling rejects
 * it and leaves m_strPassword untouched.
 */
#include "CChairManDlg.h"

#include "LanguageTexts.h"
#include "MessageBox.h"
#include "SkinKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {

constexpr std::array kChairManDlgControls = {
    // Masked, and auto-scrolling for long passwords.
    DialogControl{CChairManDlg::IDC_PASSWORD, DialogControlKind::Edit, 123, 35, 98, 13, "", DCS_PASSWORD},
    // Above the edit and as wide as the form: the Japanese prompt needs twice the template's 61 units.
    DialogControl{CChairManDlg::IDC_PROMPT, DialogControlKind::Static, 29, 18, 192, 12, ""},
    DialogControl{CChairManDlg::IDC_SUBMIT, DialogControlKind::PushButton, 103, 77, 50, 14, "", DCS_DEFAULT},
    DialogControl{CChairManDlg::IDC_CANCEL, DialogControlKind::PushButton, 171, 77, 50, 14, ""},
};

const DialogTemplate kChairManDlgTemplate{CChairManDlg::IDD, 263, 129, "MS Shell Dlg", 8, kChairManDlgControls, ""};

} // namespace

CChairManDlg::CChairManDlg(QWidget* parent) : CDialogBase(kChairManDlgTemplate, parent) {}

CChairManDlg::~CChairManDlg()
{
    // A password left unused does not outlive the dialog.
    m_strPassword.fill(QChar(u'\0'));
    if (auto* edit = findChild<QLineEdit*>())
        edit->clear();
}

bool CChairManDlg::OnInitDialog()
{
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    connect(GetControl<QPushButton>(IDC_SUBMIT), &QPushButton::clicked, this, &CChairManDlg::OnSubmit);
    connect(GetControl<QPushButton>(IDC_CANCEL), &QPushButton::clicked, this, &CDialogBase::reject);
    ApplyLanguage();
    GetDlgItem(IDC_PASSWORD)->setFocus();
    return true;
}

// The template's texts are empty, so OnInitDialog calls this once to fill them; later calls
// replace them in the new language.
void CChairManDlg::ApplyLanguage()
{
    setWindowTitle(g_AC_title);
    GetControl<QLabel>(IDC_PROMPT)->setText(g_AC_label_enterPWD);
    GetControl<QPushButton>(IDC_SUBMIT)->setText(g_AC_label_submit);
    GetControl<QPushButton>(IDC_CANCEL)->setText(g_AC_label_cancel);
}

// An empty entry shows a message and returns, leaving the dialog open for another try. Otherwise
// the text is copied to m_strPassword before the edit is cleared, as clearing first would lose it,
// and accept comes last so that the caller finds the password in place.
void CChairManDlg::OnSubmit()
{
    auto* edit = GetControl<QLineEdit>(IDC_PASSWORD);
    if (edit->text().isEmpty()) {
        MessageBox(this, g_AC_label_requiredFieldError, QString(), MB_OK);
        return;
    }
    m_strPassword = edit->text();
    edit->clear();
    accept();
}
