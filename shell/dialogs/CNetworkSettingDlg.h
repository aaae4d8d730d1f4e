#pragma once
// The proxy dialog: no proxy, an HTTP proxy or a SOCKS5 proxy, with host,
// port, user and password. OK copies the choice into the application's proxy
// fields, hands it to both network workers (also "no proxy") and saves it,
// the password to the keyring.

#include "CDialogBase.h"

#include <string>

class PasswordKeeper;

class CNetworkSettingDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 211;
    enum : int {
        IDC_NETTYPE_LABEL = 1287,
        IDC_NETTYPE = 1288,
        IDC_PROXYIP_LABEL = 1289,
        IDC_PROXYIP = 1290,
        IDC_PROXYPORT_LABEL = 1291,
        IDC_PROXYPORT = 1292,
        IDC_PROXYUSER_LABEL = 1293,
        IDC_PROXYUSER = 1294,
        IDC_PROXYPWD_LABEL = 1295,
        IDC_PROXYPWD = 1147,
    };

    // keeper: where the proxy password is remembered (the desktop keyring by default).
    explicit CNetworkSettingDlg(QWidget* parent = nullptr, PasswordKeeper* keeper = nullptr);

    // Set by a caller before DoModal: the values shown when nothing is loaded.
    int m_nNetType = 0;
    std::string m_strProxyIP;
    std::string m_strProxyPort;
    std::string m_strUserName;
    std::string m_strPassword;

    void ApplyLanguage() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void LoadSettings();
    void OnCbnSelchangeNetType();

    PasswordKeeper& m_keeper;
};
