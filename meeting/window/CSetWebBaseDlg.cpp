/*
 * Asks for a number and passes the typed text to the meeting core. OnInitDialog limits the field
 * to digits, wires the buttons and fills in the texts through ApplyLanguage. OnOK reads the field,
 * sends its content and ends the dialog.
 */
#include "CSetWebBaseDlg.h"

#include "CMeetingApp.h"
#include "LanguageTexts.h"
#include "IMeetingCore.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <array>

namespace {

constexpr std::array kSetWebBaseDlgControls = {
    DialogControl{CSetWebBaseDlg::IDC_OK, DialogControlKind::PushButton, 63, 64, 50, 14, "", DCS_DEFAULT},
    DialogControl{CSetWebBaseDlg::IDC_CANCEL, DialogControlKind::PushButton, 128, 64, 50, 14, ""},
    // Two wrapped lines and a wider label: the English and Japanese texts
    // are longer than the template's one Chinese line.
    DialogControl{CSetWebBaseDlg::IDC_EXPLANATION, DialogControlKind::Static, 14, 4, 189, 28, ""},
    DialogControl{CSetWebBaseDlg::IDC_COUNT, DialogControlKind::Edit, 64, 35, 112, 14, "", DCS_NUMBER},
    DialogControl{CSetWebBaseDlg::IDC_COUNT_LABEL, DialogControlKind::Static, 14, 37, 48, 14, ""},
};

const DialogTemplate kSetWebBaseDlgTemplate{CSetWebBaseDlg::IDD, 217, 97, "MS Shell Dlg", 8, kSetWebBaseDlgControls, ""};

} // namespace

CSetWebBaseDlg::CSetWebBaseDlg(IMeetingCore& core, QWidget* parent) : CDialogBase(kSetWebBaseDlgTemplate, parent), m_core(core) {}

CSetWebBaseDlg::~CSetWebBaseDlg() = default;

bool CSetWebBaseDlg::OnInitDialog()
{
    // The star in the pattern also matches an empty field, so OK is possible without any digit.
    // Length and leading zeros are not restricted: 007 is accepted.
    if (auto* edit = GetControl<QLineEdit>(IDC_COUNT)) {
        // Digits only, typed or pasted.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    // Without wrapping, the label would keep a long explanation on one line and cut it off.
    GetControl<QLabel>(IDC_EXPLANATION)->setWordWrap(true);
    connect(GetControl<QAbstractButton>(IDC_OK), &QAbstractButton::clicked, this, &CDialogBase::accept);
    connect(GetControl<QAbstractButton>(IDC_CANCEL), &QAbstractButton::clicked, this, &CDialogBase::reject);
    ApplyLanguage();
    dsSkinWindow(this, SKIN_DIALOG_SHEET, QStringLiteral("dialogsheet"), 1);
    return true;
}

// Sets captions only, so digits already typed survive a change of language. The controls are used
// without a null test and must exist by then.
void CSetWebBaseDlg::ApplyLanguage()
{
    setWindowTitle(g_CM_label_SetWebUserCnt);
    GetControl<QAbstractButton>(IDC_OK)->setText(g_rotation_ok);
    GetControl<QAbstractButton>(IDC_CANCEL)->setText(g_rotation_cancel);
    GetControl<QLabel>(IDC_COUNT_LABEL)->setText(g_CM_label_BaseCnt);
    GetControl<QLabel>(IDC_EXPLANATION)->setText(g_CM_label_CntInfor);
}

// The text is read and sent before the dialog ends, and the dialog ends with IDOK whatever was
// typed.
void CSetWebBaseDlg::OnOK()
{
    const QString text = GetControl<QLineEdit>(IDC_COUNT)->text();
    // Sent as typed, a string: "0" stays "0", empty stays empty.
    m_core.SetWebBaseCount(text.toUtf8().toStdString());
    EndDialog(IDOK);
}
