#include "CMakeCallDlg.h"

#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QLabel>

#include <array>

namespace {

constexpr std::array kControls = {
    DialogControl{CMakeCallDlg::IDC_NUMBER_LABEL, DialogControlKind::Static, 10, 12, 60, 10, ""},
    DialogControl{CMakeCallDlg::IDC_NUMBER, DialogControlKind::Edit, 72, 10, 110, 13, ""},
    DialogControl{CMakeCallDlg::IDC_STATE, DialogControlKind::Static, 10, 34, 172, 12, ""},
};

const DialogTemplate kTemplate{CMakeCallDlg::IDD, 192, 58, "MS Shell Dlg", 8, kControls, ""};

} // namespace

CMakeCallDlg::CMakeCallDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CMakeCallDlg::~CMakeCallDlg() = default;

bool CMakeCallDlg::OnInitDialog()
{
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    ApplyLanguage();
    return true;
}

QString CMakeCallDlg::TextOfState(int state)
{
    switch (state) {
    case kCalling:
        return g_MakeCallDlg_Calling;
    case kHungUp:
        return g_MakeCallDlg_HangUp;
    case kActive:
        return g_MakeCallDlg_Active;
    default:
        return {};
    }
}

QString CMakeCallDlg::StateText() const
{
    return TextOfState(m_nCallState);
}

void CMakeCallDlg::SetCallState(int state)
{
    m_nCallState = state;
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_STATE)))
        label->setText(StateText());
}

void CMakeCallDlg::ApplyLanguage()
{
    if (!GetDlgItem(IDC_STATE))
        return;
    setWindowTitle(g_MakeCallDlg_Title);
    GetControl<QLabel>(IDC_NUMBER_LABEL)->setText(g_MakeCallDlg_TelNumber);
    GetControl<QLabel>(IDC_STATE)->setText(StateText());
}
