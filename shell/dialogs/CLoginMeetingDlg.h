#pragma once
// The login dialog: server list, login form with an optional company id and
// proxy, the meeting list after a login the server accepted, then the
// version check. IDOK leaves the meeting address and the server list for
// start-up; kUpdaterStarted means a newer version was handed to the updater.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "DefaultWebServer.h"

#include <functional>
#include <string>

class PasswordKeeper;

class CLoginMeetingDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 252;
    // The dialog's result when the updater took over: start-up ends the program.
    static constexpr int kUpdaterStarted = 100;
    // Platform users always log in here, on port 80.
    static constexpr int kVersionDate = 20131204;

    enum : int {
        IDC_COMPANYID_LABEL = 1376,
        IDC_COMPANYID = 1377,
        IDC_USERNAME_LABEL = 1237,
        IDC_USERNAME = 1378,
        IDC_PASSWORD_LABEL = 1379,
        IDC_PASSWORD = 1380,
        IDC_PLATFORM_USER = 1386,
        IDC_RECORD_PWD = 1350,
        IDC_NETWORK = 1381,
        IDC_AUTO_SELECT = 1169,
        IDC_MANUAL_SELECT = 1392,
        IDC_SERVERS = 1108,
        IDC_WEBSERVER = 1248,
        IDC_WEBIP_LABEL = 1382,
        IDC_WEBIP = 1147,
        IDC_WEBPORT_LABEL = 1383,
        IDC_WEBPORT = 1384,
        IDC_PROXY = 1372,
        IDC_PROXYTYPE_LABEL = 1385,
        IDC_PROXYTYPE = 1107,
        IDC_PROXYIP_LABEL = 1289,
        IDC_PROXYIP = 1290,
        IDC_PROXYPORT_LABEL = 1291,
        IDC_PROXYPORT = 1292,
        IDC_PROXYUSER_LABEL = 1293,
        IDC_PROXYUSER = 1294,
        IDC_PROXYPWD_LABEL = 1295,
        IDC_PROXYPWD = 1375,
    };

    // keeper: where remembered passwords live (the desktop keyring by default).
    explicit CLoginMeetingDlg(QWidget* parent = nullptr, PasswordKeeper* keeper = nullptr);
    ~CLoginMeetingDlg() override;

    QString m_strUserName;
    QString m_strMeetingAddress;
    QString m_strWebIp;
    QString m_strWebPort;
    QString m_strCompanyID = QStringLiteral("www");
    std::string m_strNickName;
    QString m_strPassword;
    QString m_strUpdateUrl;
    int m_nMeetingID = 0;
    std::string m_strUserID;
    AMFVariant m_varSlaveInfo;
    int m_nServerID = 0;
    // Hands the updater its address; xdg-open unless replaced (tests).
    std::function<bool(const QString&)> m_startUpdater;

    void ApplyLanguage() override;

    void OnBnClickedOk();
    void OnBnClickedNetworkSetting();
    void OnBnClickedWebServer();
    void OnBnClickedProxy();
    void OnBnClickedPlatformUser();
    void OnBnClickedAutoSelect();
    void OnBnClickedManualSelect();

protected:
    bool OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnOK() override { OnBnClickedOk(); }

private:
    void LoadLoginInfo();
    void LoadProxyInfo();
    void SaveLoginInfo();
    void OnGetSlaveInfoReply(const AMFVariant& result);
    void OnUserLoginReply(const AMFVariant& result);
    void OnGetVersionReply(const AMFVariant& result);
    void ReturnToForm(const QString& message);
    bool IsChecked(int id) const;
    void ShowItem(int id, bool show);
    QString ItemText(int id) const;
    void SetItemText(int id, const QString& text);

    PasswordKeeper& m_keeper;
    // The built-in default web host and port, read when the dialog opens.
    DefaultWebServer m_defaultWeb;
    // The whole server list as the web service sent it. m_varSlaveInfo is cut
    // from it at each login, so a second try after a failed version check
    // can pick another server.
    AMFVariant m_varServerList;
};
