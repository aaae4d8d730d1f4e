/*
 * Fills the form from the saved proxy setting and, on OK, puts the entered values into force
 * before saving them. The public members sit between the two: LoadSettings may overwrite what the
 * caller set, OnInitDialog shows them, and OnOK reads the form back into them. The index in the
 * type box is itself the stored type, 0 for no proxy, 1 for HTTP and 2 for SOCKS, so the order of
 * its items must not change. Cancel saves nothing.
 */
#include "CNetworkSettingDlg.h"

#include "CMeetingApp.h"
#include "KeyringNotice.h"
#include "LanguageTexts.h"
#include "MeetingConstants.h"
#include "RtmpClient.h"
#include "SkinKit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {

// Labels widened to the edits for the longer Japanese and traditional Chinese texts.
constexpr std::array kControls = {
    DialogControl{IDOK, DialogControlKind::PushButton, 25, 116, 50, 14, "OK", DCS_DEFAULT},
    DialogControl{IDCANCEL, DialogControlKind::PushButton, 83, 116, 50, 14, "Cancel"},
    DialogControl{CNetworkSettingDlg::IDC_NETTYPE_LABEL, DialogControlKind::Static, 12, 18, 50, 8, "NetworkType"},
    DialogControl{CNetworkSettingDlg::IDC_NETTYPE, DialogControlKind::ComboBox, 63, 16, 79, 14},
    DialogControl{CNetworkSettingDlg::IDC_PROXYIP_LABEL, DialogControlKind::Static, 12, 40, 50, 8, "Proxy IP"},
    DialogControl{CNetworkSettingDlg::IDC_PROXYIP, DialogControlKind::Edit, 63, 37, 78, 14},
    DialogControl{CNetworkSettingDlg::IDC_PROXYPORT_LABEL, DialogControlKind::Static, 12, 60, 50, 8, "Proxy Port"},
    DialogControl{CNetworkSettingDlg::IDC_PROXYPORT, DialogControlKind::Edit, 63, 57, 78, 14},
    DialogControl{CNetworkSettingDlg::IDC_PROXYUSER_LABEL, DialogControlKind::Static, 12, 81, 50, 8, "UserName"},
    DialogControl{CNetworkSettingDlg::IDC_PROXYUSER, DialogControlKind::Edit, 63, 77, 78, 14},
    DialogControl{CNetworkSettingDlg::IDC_PROXYPWD_LABEL, DialogControlKind::Static, 12, 100, 50, 8, "Password"},
    // Masked: a proxy password is a secret like any other.
    DialogControl{CNetworkSettingDlg::IDC_PROXYPWD, DialogControlKind::Edit, 63, 96, 78, 14, "", DCS_PASSWORD},
};

const DialogTemplate kTemplate{CNetworkSettingDlg::IDD, 154, 142, "MS Shell Dlg", 8, kControls, "Proxy Server Setting"};

// The labels that get the skin's static style in OnInitDialog.
constexpr std::array kLabels = {
    CNetworkSettingDlg::IDC_NETTYPE_LABEL, CNetworkSettingDlg::IDC_PROXYIP_LABEL, CNetworkSettingDlg::IDC_PROXYPORT_LABEL,
    CNetworkSettingDlg::IDC_PROXYUSER_LABEL, CNetworkSettingDlg::IDC_PROXYPWD_LABEL,
};

// The edits that OnCbnSelchangeNetType switches on and off together.
constexpr std::array kEdits = {
    CNetworkSettingDlg::IDC_PROXYIP, CNetworkSettingDlg::IDC_PROXYPORT, CNetworkSettingDlg::IDC_PROXYUSER,
    CNetworkSettingDlg::IDC_PROXYPWD,
};

} // namespace

// A keeper passed in is held by reference and must outlive the dialog; null selects the shared
// instance.
CNetworkSettingDlg::CNetworkSettingDlg(QWidget* parent, PasswordKeeper* keeper)
    : CDialogBase(kTemplate, parent)
    , m_keeper(keeper ? *keeper : PasswordKeeper::Instance())
{
    // No system menu in the template: the frame has no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

bool CNetworkSettingDlg::OnInitDialog()
{
    // Comes first, because the controls below are filled from the members it sets.
    LoadSettings();
    dsSkinWindow(this, 100, QStringLiteral("dialogsheet"), 1);
    for (int id : kLabels)
        dsSkinWindow(GetDlgItem(id), 106, QStringLiteral("videostatic"), 1);

    connect(GetControl<QPushButton>(IDOK), &QPushButton::clicked, this, &CDialogBase::accept);
    connect(GetControl<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &CDialogBase::reject);
    auto* type = GetControl<QComboBox>(IDC_NETTYPE);
    type->addItems({g_Net_label_NoProxyServer, g_Net_label_NetTypeHttp, g_Net_label_NetTypeSocks});
    // A type outside 0 to 2, such as 5, selects nothing, so the box does not show a proxy kind
    // that was never chosen.
    type->setCurrentIndex(m_nNetType >= 0 && m_nNetType <= 2 ? m_nNetType : -1);
    connect(type, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangeNetType(); });
    // Called once by hand: the signal is connected only after the index is set, so nothing has
    // matched the edits to the type yet.
    OnCbnSelchangeNetType();

    GetControl<QLineEdit>(IDC_PROXYIP)->setText(QString::fromStdString(m_strProxyIP));
    GetControl<QLineEdit>(IDC_PROXYPORT)->setText(QString::fromStdString(m_strProxyPort));
    GetControl<QLineEdit>(IDC_PROXYUSER)->setText(QString::fromStdString(m_strUserName));
    GetControl<QLineEdit>(IDC_PROXYPWD)->setText(QString::fromStdString(m_strPassword));
    // Needs the items added above, because it renames only entries that exist.
    ApplyLanguage();
    GetDlgItem(IDOK)->setFocus();
    return true;
}

void CNetworkSettingDlg::ApplyLanguage()
{
    setWindowTitle(g_Caption_MeetingDlg_NetWorkSetting);
    GetControl<QLabel>(IDC_NETTYPE_LABEL)->setText(g_Net_label_ProxyType);
    GetControl<QLabel>(IDC_PROXYIP_LABEL)->setText(g_Net_label_ProxyIP);
    GetControl<QLabel>(IDC_PROXYPORT_LABEL)->setText(g_Net_label_ProxyPort);
    GetControl<QLabel>(IDC_PROXYUSER_LABEL)->setText(g_Net_label_ProxyUserName);
    GetControl<QLabel>(IDC_PROXYPWD_LABEL)->setText(g_Net_label_ProxyPwd);
    GetControl<QPushButton>(IDOK)->setText(g_MRC_alert_ok);
    GetControl<QPushButton>(IDCANCEL)->setText(g_MRC_alert_cancel);
    auto* type = GetControl<QComboBox>(IDC_NETTYPE);
    const std::array texts = {g_Net_label_NoProxyServer, g_Net_label_NetTypeHttp, g_Net_label_NetTypeSocks};
    // Renames the entries in place instead of refilling the box, so the user's selection survives
    // a language change. The texts must keep the order used in OnInitDialog.
    for (int i = 0; i < type->count() && i < static_cast<int>(texts.size()); ++i)
        type->setItemText(i, texts[static_cast<size_t>(i)]);
}

// Has three outcomes. Without a client, or with its proxy switched off, the caller's values stay;
// if the saved setting cannot be loaded, the client's default host and port are shown; otherwise
// all five members come from the file and the keeper.
void CNetworkSettingDlg::LoadSettings()
{
    CRtmpClient* client = theApp.GetRtmpClient();
    if (!client || !client->IsProxyEnabled())
        return;
    ProxySetting saved;
    if (ProxySetting::Load(ProfileStore::ForUser(), m_keeper, saved) != ProfileStatus::Ok) {
        // Only host and port are replaced here; type, user and password keep the values they had.
        client->GetDefaultProxy(&m_strProxyIP, &m_strProxyPort);
        return;
    }
    // Opening the dialog refreshes the application's fields from the file,
    // also when the user then cancels; the workers keep theirs until OK.
    theApp.ApplyProxySetting(saved, nullptr, nullptr);
    m_nNetType = saved.m_NetType;
    m_strProxyIP = saved.m_ProxyIP;
    m_strProxyPort = saved.m_ProxyPort;
    m_strUserName = saved.m_userName;
    m_strPassword = saved.m_userPwd;
}

void CNetworkSettingDlg::OnCbnSelchangeNetType()
{
    // No selection counts as a proxy: the edits stay usable. Texts are kept.
    const bool enable = GetControl<QComboBox>(IDC_NETTYPE)->currentIndex() != 0;
    for (int id : kEdits)
        GetDlgItem(id)->setEnabled(enable);
}

void CNetworkSettingDlg::OnOK()
{
    // Disabled edits are read as well, so choosing "no proxy" still passes on the host, port and
    // user typed before.
    m_strProxyIP = GetControl<QLineEdit>(IDC_PROXYIP)->text().toStdString();
    m_strProxyPort = GetControl<QLineEdit>(IDC_PROXYPORT)->text().toStdString();
    m_strUserName = GetControl<QLineEdit>(IDC_PROXYUSER)->text().toStdString();
    m_strPassword = GetControl<QLineEdit>(IDC_PROXYPWD)->text().toStdString();
    m_nNetType = GetControl<QComboBox>(IDC_NETTYPE)->currentIndex();

    ProxySetting setting;
    setting.m_NetType = m_nNetType;
    setting.m_ProxyIP = m_strProxyIP;
    setting.m_ProxyPort = m_strProxyPort;
    setting.m_userName = m_strUserName;
    setting.m_userPwd = m_strPassword;
    // Both workers at once, "no proxy" included: a proxy chosen earlier in
    // this run must not stay in force in one of them.
    theApp.ApplyProxySetting(setting);
    // Saving follows applying, so the choice is in force for this run whatever becomes of the
    // save.
    setting.Save(ProfileStore::ForUser(), m_keeper);
    // Asked after Save has worked with the keeper, and before the base class ends the dialog,
    // which is the owner of the message box.
    TellWhenNoKeyring(this, m_keeper);
    CDialogBase::OnOK();
}
