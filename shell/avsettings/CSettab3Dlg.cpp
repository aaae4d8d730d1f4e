/*
 * Lets the user choose TCP or UDP for video and keeps the applied choice in m_bTcp. A stored
 * record enters through SetConfig. Clicking a radio button alone changes neither the devices nor
 * what GetConfig returns; OnApply reads the buttons and passes the choice on.
 */
#include "CSettab3Dlg.h"

#include "AVSetting.h"
#include "CMediaDevices.h"
#include "LanguageTexts.h"
#include "SkinKit.h"
#include "SkinnedText.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <array>

namespace {

constexpr std::array kControls = {
    DialogControl{CSettab3Dlg::IDC_GROUP, DialogControlKind::GroupBox, 53, 67, 173, 169, "视频传输方式"},
    DialogControl{CSettab3Dlg::IDC_TCP, DialogControlKind::RadioButton, 83, 130, 106, 10, "TCP传输", DCS_AUTOCHECK | DCS_GROUP},
    DialogControl{CSettab3Dlg::IDC_UDP, DialogControlKind::RadioButton, 83, 169, 110, 10, "UDP传输", DCS_AUTOCHECK},
    DialogControl{CSettab3Dlg::IDC_APPLY, DialogControlKind::PushButton, 176, 259, 50, 14, "应用"},
};

const DialogTemplate kTemplate{CSettab3Dlg::IDD, 288, 328, "MS Shell Dlg", 8, kControls};

} // namespace

CSettab3Dlg::CSettab3Dlg(CMediaDevices& devices, QWidget* parent)
    : CDialogBase(kTemplate, parent)
    , m_devices(devices)
{
}

bool CSettab3Dlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("borderchilddialog"), 1);
    GetControl<QRadioButton>(IDC_TCP)->setChecked(true);
    ApplyLanguage();
    connect(GetControl<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, [this] { OnApply(); });
    return true;
}

void CSettab3Dlg::ApplyLanguage()
{
    GetControl<QGroupBox>(IDC_GROUP)->setTitle(g_VideoTransferDlg_Title);
    GetControl<QRadioButton>(IDC_TCP)->setText(g_VideoTransferDlg_TCP);
    GetControl<QRadioButton>(IDC_UDP)->setText(g_VideoTransferDlg_UDP);
    SetSkinnedText(GetDlgItem(IDC_APPLY), QStringLiteral("general.text"), g_Apply);
}

// A record without the key still marks the page as loaded and leaves the choice as it was, TCP at
// first.
void CSettab3Dlg::SetConfig(const AMFVariant& record)
{
    m_bLoaded = true;
    if (!record.HasKey("Config2") || !record["Config2"].HasKey("bTcp"))
        return;
    m_bTcp = record["Config2"]["bTcp"].AsBool();
    // The radio button is looked up only once the page is initialised; ticking one clears the
    // other.
    if (IsInitialized())
        GetControl<QRadioButton>(m_bTcp ? IDC_TCP : IDC_UDP)->setChecked(true);
}

AMFVariant CSettab3Dlg::GetConfig() const { return AVSetting::MakeTransportConfig(m_bTcp); }

// The signal goes last, so a listener that calls GetConfig gets the new choice and the devices
// have already been told.
void CSettab3Dlg::OnApply()
{
    m_bTcp = GetControl<QRadioButton>(IDC_TCP)->isChecked();
    m_devices.SetTransportTcp(m_bTcp);
    m_sigApplied.Emit();
}
