#include "CH323Dlg.h"

#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QLabel>

#include <array>

namespace {

constexpr std::array kControls = {
    DialogControl{CH323Dlg::IDC_ADDRESS_LABEL, DialogControlKind::Static, 10, 12, 60, 10, ""},
    DialogControl{CH323Dlg::IDC_ADDRESS, DialogControlKind::Edit, 72, 10, 110, 13, ""},
    DialogControl{CH323Dlg::IDC_STATE_TITLE, DialogControlKind::Static, 10, 34, 60, 12, ""},
    DialogControl{CH323Dlg::IDC_STATE, DialogControlKind::Static, 72, 34, 110, 12, ""},
};

const DialogTemplate kTemplate{CH323Dlg::IDD, 192, 58, "MS Shell Dlg", 8, kControls, ""};

} // namespace

CH323Dlg::CH323Dlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CH323Dlg::~CH323Dlg() = default;

bool CH323Dlg::OnInitDialog()
{
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    ApplyLanguage();
    return true;
}

QString CH323Dlg::TextOfState(int state)
{
    switch (state) {
    case kConnected:
        return g_H323_Dlg_Conn_Status_Connected;
    case kHungUp:
        return g_H323_Dlg_Conn_Status_Hangup;
    case kRinging:
        return g_H323_Dlg_Conn_Status_Ringing;
    default:
        return {};
    }
}

QString CH323Dlg::StateText() const
{
    return TextOfState(m_nCallState);
}

void CH323Dlg::SetCallState(int state)
{
    m_nCallState = state;
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_STATE)))
        label->setText(StateText());
}

void CH323Dlg::ApplyLanguage()
{
    if (!GetDlgItem(IDC_STATE))
        return;
    setWindowTitle(g_H323_Menu_Title);
    GetControl<QLabel>(IDC_ADDRESS_LABEL)->setText(g_H323_Dlg_Addr);
    GetControl<QLabel>(IDC_STATE_TITLE)->setText(g_H323_Dlg_Conn_Status_Title);
    GetControl<QLabel>(IDC_STATE)->setText(StateText());
}
