/*
 * Runs the login form and the exchange with the web service behind it. OnInitDialog registers for
 * replies, asks for the server list and restores the saved login and proxy. OK sends UserLogin,
 * and OnMessage routes the replies by method name. An accepted login saves the form, opens the
 * meeting list and asks for getversion, whose reply ends the dialog, starts the updater or brings
 * the form back. m_nServerID ties the steps together: 0 leaves the server choice automatic, 1 and
 * up count the entries of m_varServerList.
 */
#include "CLoginMeetingDlg.h"

#include "CMeetListDlg.h"
#include "CMeetingApp.h"
#include "CWebServiceClient.h"
#include "GrownDialogFrame.h"
#include "LanguageTexts.h"
#include "KeyringNotice.h"
#include "LoginInfo.h"
#include "MeetingAddress.h"
#include "MeetingConstants.h"
#include "PasswordRefusal.h"
#include "ProxySetting.h"
#include "RtmpClient.h"
#include "UpdaterAddress.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <array>
#include <utility>

namespace {

using K = DialogControlKind;
using D = CLoginMeetingDlg;

// The Part's template, with labels, check boxes and the network button
// widened for the longer English and Japanese texts, and the proxy part's
// second column moved right to make room for its labels.
constexpr std::array kControls = {
    DialogControl{D::IDC_COMPANYID_LABEL, K::Static, 44, 11, 58, 8},
    DialogControl{D::IDC_COMPANYID, K::Edit, 103, 9, 89, 14},
    DialogControl{D::IDC_USERNAME_LABEL, K::Static, 44, 37, 58, 8},
    DialogControl{D::IDC_USERNAME, K::Edit, 103, 35, 89, 14},
    DialogControl{D::IDC_PASSWORD_LABEL, K::Static, 44, 64, 58, 8},
    DialogControl{D::IDC_PASSWORD, K::Edit, 103, 62, 89, 14, "", DCS_PASSWORD},
    DialogControl{D::IDC_PLATFORM_USER, K::CheckBox, 34, 84, 95, 14, "", DCS_AUTOCHECK},
    DialogControl{D::IDC_RECORD_PWD, K::CheckBox, 133, 84, 100, 14, "", DCS_AUTOCHECK},
    DialogControl{D::IDC_NETWORK, K::PushButton, 19, 107, 72, 14},
    DialogControl{IDOK, K::PushButton, 94, 107, 50, 14, "", DCS_DEFAULT},
    DialogControl{IDCANCEL, K::PushButton, 163, 107, 50, 14},
    DialogControl{D::IDC_AUTO_SELECT, K::RadioButton, 20, 131, 60, 10, "", DCS_AUTOCHECK | DCS_GROUP},
    DialogControl{D::IDC_MANUAL_SELECT, K::RadioButton, 95, 131, 51, 10, "", DCS_AUTOCHECK},
    DialogControl{D::IDC_SERVERS, K::ComboBox, 164, 130, 56, 14},
    DialogControl{D::IDC_WEBSERVER, K::CheckBox, 19, 148, 130, 10, "", DCS_AUTOCHECK},
    DialogControl{D::IDC_WEBIP_LABEL, K::Static, 36, 168, 50, 8},
    DialogControl{D::IDC_WEBIP, K::Edit, 94, 164, 89, 14},
    DialogControl{D::IDC_WEBPORT_LABEL, K::Static, 36, 191, 51, 8},
    DialogControl{D::IDC_WEBPORT, K::Edit, 94, 189, 89, 14},
    DialogControl{D::IDC_PROXY, K::CheckBox, 19, 210, 146, 10, "", DCS_AUTOCHECK},
    DialogControl{D::IDC_PROXYTYPE_LABEL, K::Static, 36, 230, 48, 8},
    DialogControl{D::IDC_PROXYTYPE, K::ComboBox, 86, 227, 54, 14},
    DialogControl{D::IDC_PROXYIP_LABEL, K::Static, 36, 251, 48, 8},
    DialogControl{D::IDC_PROXYIP, K::Edit, 86, 248, 53, 14},
    DialogControl{D::IDC_PROXYPORT_LABEL, K::Static, 142, 251, 48, 8},
    DialogControl{D::IDC_PROXYPORT, K::Edit, 192, 248, 40, 14},
    DialogControl{D::IDC_PROXYUSER_LABEL, K::Static, 35, 271, 49, 8},
    DialogControl{D::IDC_PROXYUSER, K::Edit, 85, 269, 53, 14},
    DialogControl{D::IDC_PROXYPWD_LABEL, K::Static, 142, 271, 48, 8},
    DialogControl{D::IDC_PROXYPWD, K::Edit, 192, 268, 40, 14, "", DCS_PASSWORD},
};

// No caption is given, because the title depends on the language and ApplyLanguage sets it.
const DialogTemplate kTemplate{D::IDD, 235, 297, "MS Shell Dlg", 8, kControls};

// Holds the address of a text, not a copy, so ApplyLanguage shows whatever the string holds when
// it runs. It also means kTexts does not depend on the strings being constructed before it during
// static initialisation.
struct ControlText
{
    int id;
    const QString* text;
};

const std::array kTexts = {
    ControlText{D::IDC_COMPANYID_LABEL, &g_LoginDlg_CompanyID},
    ControlText{D::IDC_USERNAME_LABEL, &g_LoginDlg_UserName},
    ControlText{D::IDC_PASSWORD_LABEL, &g_LoginDlg_Password},
    ControlText{D::IDC_PLATFORM_USER, &g_LoginDlg_LoginType},
    ControlText{D::IDC_RECORD_PWD, &g_LoginDlg_RecordPwd},
    ControlText{D::IDC_NETWORK, &g_Caption_MeetingDlg_NetWorkSetting},
    ControlText{IDOK, &g_MRC_alert_ok},
    ControlText{IDCANCEL, &g_MRC_alert_cancel},
    ControlText{D::IDC_AUTO_SELECT, &g_SelectServer_Auto},
    ControlText{D::IDC_MANUAL_SELECT, &g_SelectServer_Manual},
    ControlText{D::IDC_WEBSERVER, &g_LoginDlg_NetConfig},
    ControlText{D::IDC_WEBIP_LABEL, &g_LoginDlg_WebIp},
    ControlText{D::IDC_WEBPORT_LABEL, &g_LoginDlg_WebPort},
    ControlText{D::IDC_PROXY, &g_LoginDlg_ProxyConfig},
    ControlText{D::IDC_PROXYTYPE_LABEL, &g_Net_label_ProxyType},
    ControlText{D::IDC_PROXYIP_LABEL, &g_Net_label_ProxyIP},
    ControlText{D::IDC_PROXYPORT_LABEL, &g_Net_label_ProxyPort},
    ControlText{D::IDC_PROXYUSER_LABEL, &g_Net_label_ProxyUserName},
    ControlText{D::IDC_PROXYPWD_LABEL, &g_Net_label_ProxyPwd},
};

constexpr std::array kSkinnedLabels = {
    D::IDC_COMPANYID_LABEL, D::IDC_USERNAME_LABEL, D::IDC_PASSWORD_LABEL, D::IDC_WEBIP_LABEL, D::IDC_WEBPORT_LABEL,
    D::IDC_PROXYTYPE_LABEL, D::IDC_PROXYIP_LABEL, D::IDC_PROXYPORT_LABEL, D::IDC_PROXYUSER_LABEL, D::IDC_PROXYPWD_LABEL,
};

constexpr std::array kSkinnedChecks = {D::IDC_RECORD_PWD, D::IDC_WEBSERVER, D::IDC_PROXY, D::IDC_PLATFORM_USER};

// The fields that OnBnClickedProxy switches together. Their labels are not listed and so keep
// their look while the proxy is off.
constexpr std::array kProxyControls = {D::IDC_PROXYTYPE, D::IDC_PROXYIP, D::IDC_PROXYPORT, D::IDC_PROXYUSER, D::IDC_PROXYPWD};

struct ClickHandler
{
    int id;
    void (CLoginMeetingDlg::*handler)();
};

// OK and Cancel are not listed, since OnInitDialog ties them to accept and reject. An id added
// here must belong to a QAbstractButton, the type whose clicked signal is connected.
constexpr std::array kClickHandlers = {
    ClickHandler{D::IDC_NETWORK, &CLoginMeetingDlg::OnBnClickedNetworkSetting},
    ClickHandler{D::IDC_WEBSERVER, &CLoginMeetingDlg::OnBnClickedWebServer},
    ClickHandler{D::IDC_PROXY, &CLoginMeetingDlg::OnBnClickedProxy},
    ClickHandler{D::IDC_PLATFORM_USER, &CLoginMeetingDlg::OnBnClickedPlatformUser},
    ClickHandler{D::IDC_AUTO_SELECT, &CLoginMeetingDlg::OnBnClickedAutoSelect},
    ClickHandler{D::IDC_MANUAL_SELECT, &CLoginMeetingDlg::OnBnClickedManualSelect},
};

// The first view shows only the upper part of the form; the network button
// grows or shrinks it by twice this much (the template's two edges' worth).
constexpr int kFirstWidth = 355;
constexpr int kFirstHeight = 240;
// One press changes the height by 2 * 128 = 256, so the first view's 240 becomes 496 and the next
// press brings it back to 240.
constexpr int kGrowPerEdge = 128;

// Outlives the dialog, as the next press's direction always has.
bool g_bGrowNext = true;

} // namespace

CLoginMeetingDlg::CLoginMeetingDlg(QWidget* parent, PasswordKeeper* keeper)
    : CDialogBase(kTemplate, parent)
    , m_keeper(keeper ? *keeper : PasswordKeeper::Instance())
{
    // Held in a member so that another function can take its place. OnGetVersionReply skips the
    // start when the member is empty.
    m_startUpdater = &StartUpdater;
}

CLoginMeetingDlg::~CLoginMeetingDlg()
{
    // Undoes SetNotifyWindow, so that the shared client does not go on naming a destroyed dialog
    // as the receiver of replies.
    CWebServiceClient::GetInstance()->ReleaseNotifyWindow(this);
}

bool CLoginMeetingDlg::IsChecked(int id) const
{
    // A control that is not found as a button counts as unchecked.
    const auto* button = GetControl<QAbstractButton>(id);
    return button && button->isChecked();
}

void CLoginMeetingDlg::ShowItem(int id, bool show)
{
    GetDlgItem(id)->setVisible(show);
}

// The id must name a QLineEdit of the template, since the pointer is used untested. The same holds
// for SetItemText.
QString CLoginMeetingDlg::ItemText(int id) const
{
    return GetControl<QLineEdit>(id)->text();
}

void CLoginMeetingDlg::SetItemText(int id, const QString& text)
{
    GetControl<QLineEdit>(id)->setText(text);
}

bool CLoginMeetingDlg::OnInitDialog()
{
    dsSkinWindow(this, 100, QStringLiteral("dialogsheet"), 1);
    for (int id : kSkinnedLabels)
        dsSkinWindow(GetDlgItem(id), 106, QStringLiteral("videostatic"), 1);
    for (int id : kSkinnedChecks)
        dsSkinWindow(GetDlgItem(id), 104, QStringLiteral("checkme.button"), 1);
    // The proxy type box is still empty at this point, so this call leaves it alone. Its two
    // entries are added further down, already in the current language.
    ApplyLanguage();
    connect(GetControl<QPushButton>(IDOK), &QPushButton::clicked, this, &CDialogBase::accept);
    connect(GetControl<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &CDialogBase::reject);
    for (const ClickHandler& click : kClickHandlers)
        connect(GetControl<QAbstractButton>(click.id), &QAbstractButton::clicked, this, [this, click] { (this->*click.handler)(); });

    // Registered before the first request goes out, so that the GetSlaveInfo reply has a window to
    // come to.
    CWebServiceClient::GetInstance()->SetNotifyWindow(this);
    m_defaultWeb = DefaultWebServer::Load();
    // The server list is always asked of the default server, because the user's own address has
    // not been read yet. OnBnClickedOk sets the base address anew for the login.
    theApp.m_strWebBaseUrl = QStringLiteral("http://") + m_defaultWeb.host + QLatin1Char(':') + m_defaultWeb.port;
    theApp.CallWebService(0, "System", "GetSlaveInfo", AMFVariant(""));

    setGeometry(0, 0, kFirstWidth, kFirstHeight);
    LoadLoginInfo();
    // The entries must exist before LoadProxyInfo, whose setCurrentIndex would select nothing in
    // an empty box.
    GetControl<QComboBox>(IDC_PROXYTYPE)->addItems({g_Net_label_NetTypeHttp, g_Net_label_NetTypeSocks});
    LoadProxyInfo();

    // setChecked does not emit clicked, so the boxes ticked while loading have not run their
    // handlers. Calling the three by hand brings visibility and enabled state into line with the
    // restored ticks.
    OnBnClickedPlatformUser();
    OnBnClickedWebServer();
    OnBnClickedProxy();
    return true;
}

void CLoginMeetingDlg::ApplyLanguage()
{
    setWindowTitle(g_Caption_MeetingDlg_Login);
    for (const ControlText& text : kTexts) {
        QWidget* control = GetDlgItem(text.id);
        // Push buttons, check boxes and radio buttons all derive from QAbstractButton, so two
        // casts cover every control in kTexts.
        if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(*text.text);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(*text.text);
    }
    auto* type = GetControl<QComboBox>(IDC_PROXYTYPE);
    // Entries are renamed in place, which keeps the selected row. Clearing and refilling the box
    // would lose it.
    if (type->count() == 2) {
        type->setItemText(0, g_Net_label_NetTypeHttp);
        type->setItemText(1, g_Net_label_NetTypeSocks);
    }
}

void CLoginMeetingDlg::LoadLoginInfo()
{
    LoginInfo info;
    auto* autoSelect = GetControl<QAbstractButton>(IDC_AUTO_SELECT);
    // Whatever the reason a saved login cannot be loaded, the form starts with the default server,
    // a sample user name and automatic server choice. m_defaultWeb must therefore be loaded before
    // this method runs.
    if (LoginInfo::Load(ProfileStore::ForUser(), m_keeper, info) != ProfileStatus::Ok) {
        SetItemText(IDC_WEBIP, m_defaultWeb.host);
        SetItemText(IDC_WEBPORT, m_defaultWeb.port);
        SetItemText(IDC_USERNAME, QStringLiteral("test"));
        autoSelect->setChecked(true);
        return;
    }
    SetItemText(IDC_WEBIP, info.webip);
    SetItemText(IDC_WEBPORT, info.webport);
    SetItemText(IDC_USERNAME, info.nickname);
    if (info.isrecordpwd) {
        GetControl<QAbstractButton>(IDC_RECORD_PWD)->setChecked(true);
        // The file never holds the password; the keyring may.
        SetItemText(IDC_PASSWORD, info.password);
    }
    if (info.isplatformsuser) {
        GetControl<QAbstractButton>(IDC_PLATFORM_USER)->setChecked(true);
        SetItemText(IDC_COMPANYID, info.companyid);
    }
    if (info.ismanualselect) {
        // Kept until the server list arrives, when OnGetSlaveInfoReply uses it to select the
        // matching row. The combo box has no rows to select yet.
        m_nServerID = static_cast<int>(info.serverid);
        GetControl<QAbstractButton>(IDC_MANUAL_SELECT)->setChecked(true);
    } else {
        autoSelect->setChecked(true);
    }
}

void CLoginMeetingDlg::LoadProxyInfo()
{
    // The saved proxy is shown only if the client exists and has its proxy enabled. Otherwise the
    // fields stay empty and the box unticked, even if a setting is stored.
    CRtmpClient* client = theApp.GetRtmpClient();
    if (!client || !client->IsProxyEnabled())
        return;
    ProxySetting saved;
    if (ProxySetting::Load(ProfileStore::ForUser(), m_keeper, saved) != ProfileStatus::Ok)
        return;
    // The application's fields only: the workers get the proxy when the user logs in with it.
    theApp.ApplyProxySetting(saved, nullptr, nullptr);
    // Type 0 means no proxy. Types from 1 up are the combo box row plus one, so 1 selects HTTP in
    // row 0 and 2 selects SOCKS in row 1. OnBnClickedOk adds the one back when it reads the row.
    if (saved.m_NetType < 1)
        return;
    GetControl<QAbstractButton>(IDC_PROXY)->setChecked(true);
    GetControl<QComboBox>(IDC_PROXYTYPE)->setCurrentIndex(saved.m_NetType - 1);
    SetItemText(IDC_PROXYIP, QString::fromStdString(saved.m_ProxyIP));
    SetItemText(IDC_PROXYPORT, QString::fromStdString(saved.m_ProxyPort));
    SetItemText(IDC_PROXYUSER, QString::fromStdString(saved.m_userName));
    SetItemText(IDC_PROXYPWD, QString::fromStdString(saved.m_userPwd));
}

void CLoginMeetingDlg::OnBnClickedNetworkSetting()
{
    // The form grows by both edges' worth, at the bottom: grown at the top,
    // the user name and password would leave a dialog near the screen's top.
    const int change = (g_bGrowNext ? 2 : -2) * kGrowPerEdge;
    g_bGrowNext = !g_bGrowNext;
    // geometry() leaves out the window frame and frameGeometry() includes it. The helper places
    // the outer rectangle on the screen, while setGeometry expects the inner one, so only the
    // shift of the top-left corner is carried over. If the outer frame moves up by 40, the inner
    // rectangle moves up by 40 too, and its bottom edge then takes the whole change in height.
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    // Without a screen the helper gets an empty rectangle as the available area.
    const QRect available = screen() ? screen()->availableGeometry() : QRect();
    const QRect placed = GrownDialogFrame::Resize(outer, change, available);
    setGeometry(inner.translated(placed.topLeft() - outer.topLeft()).adjusted(0, 0, 0, change));
}

void CLoginMeetingDlg::OnBnClickedWebServer()
{
    const bool enable = IsChecked(IDC_WEBSERVER);
    GetDlgItem(IDC_WEBIP)->setEnabled(enable);
    GetDlgItem(IDC_WEBPORT)->setEnabled(enable);
}

void CLoginMeetingDlg::OnBnClickedProxy()
{
    const bool enable = IsChecked(IDC_PROXY);
    for (int id : kProxyControls)
        GetDlgItem(id)->setEnabled(enable);
}

// Shows the company id and the server choice to platform users only. It runs on a click and once
// from OnInitDialog, so for a restored platform user the default address replaces the saved one in
// the fields.
void CLoginMeetingDlg::OnBnClickedPlatformUser()
{
    const bool platformUser = IsChecked(IDC_PLATFORM_USER);
    ShowItem(IDC_COMPANYID_LABEL, platformUser);
    ShowItem(IDC_COMPANYID, platformUser);
    if (!platformUser) {
        ShowItem(IDC_MANUAL_SELECT, false);
        ShowItem(IDC_AUTO_SELECT, false);
        ShowItem(IDC_SERVERS, false);
        return;
    }
    // The server choice stays hidden until a list has arrived. OnGetSlaveInfoReply shows it if the
    // list comes after the box was ticked.
    const bool haveServers = m_varServerList.MapSize() > 0;
    ShowItem(IDC_MANUAL_SELECT, haveServers);
    ShowItem(IDC_AUTO_SELECT, haveServers);
    ShowItem(IDC_SERVERS, haveServers && IsChecked(IDC_MANUAL_SELECT));
    SetItemText(IDC_WEBIP, m_defaultWeb.host);
    SetItemText(IDC_WEBPORT, m_defaultWeb.port);
}

void CLoginMeetingDlg::OnBnClickedAutoSelect()
{
    ShowItem(IDC_SERVERS, false);
}

void CLoginMeetingDlg::OnBnClickedManualSelect()
{
    ShowItem(IDC_SERVERS, true);
}

// Collects the form into the members and sends the login without waiting for the answer, which
// comes to OnMessage. The members, not the fields, serve the later steps, so saving and address
// building use exactly what was sent.
void CLoginMeetingDlg::OnBnClickedOk()
{
    // Disabled while the login is under way, so a second press cannot send a second request. Each
    // path back to the form has to enable it again: the empty company id below, the UserLogin
    // reply and ReturnToForm.
    GetDlgItem(IDOK)->setEnabled(false);
    m_strWebIp = ItemText(IDC_WEBIP);
    m_strWebPort = ItemText(IDC_WEBPORT);
    m_strUserName = ItemText(IDC_USERNAME);
    const bool platformUser = IsChecked(IDC_PLATFORM_USER);
    if (platformUser) {
        m_strCompanyID = ItemText(IDC_COMPANYID).trimmed();
        if (m_strCompanyID.isEmpty()) {
            MessageBox(this, g_LoginDlg_pwdalert, QString(), MB_OK);
            GetDlgItem(IDOK)->setEnabled(true);
            return;
        }
        // Platform users log in at the default server, whatever the address fields contain.
        m_strWebIp = m_defaultWeb.host;
        m_strWebPort = m_defaultWeb.port;
    } else {
        // A company id typed before the box was cleared is not sent.
        m_strCompanyID = QStringLiteral("www");
    }
    // Cleared first, as it may still hold the number from the saved login or an earlier attempt.
    // The radio button can stay checked while hidden, which is why the platform box is tested as
    // well. Row 2 of the list gives server 3.
    m_nServerID = 0;
    if (platformUser && IsChecked(IDC_MANUAL_SELECT))
        m_nServerID = GetControl<QComboBox>(IDC_SERVERS)->currentIndex() + 1;
    m_strPassword = ItemText(IDC_PASSWORD);
    // Must be set before the request at the end of this method, which is meant for the server just
    // chosen and not for the one OnInitDialog asked.
    theApp.m_strWebBaseUrl = QStringLiteral("http://") + m_strWebIp + QLatin1Char(':') + m_strWebPort;

    if (IsChecked(IDC_PROXY)) {
        ProxySetting setting;
        setting.m_NetType = GetControl<QComboBox>(IDC_PROXYTYPE)->currentIndex() + 1;
        setting.m_ProxyIP = ItemText(IDC_PROXYIP).toStdString();
        setting.m_ProxyPort = ItemText(IDC_PROXYPORT).toStdString();
        setting.m_userName = ItemText(IDC_PROXYUSER).toStdString();
        setting.m_userPwd = ItemText(IDC_PROXYPWD).toStdString();
        // Applied before the login request is sent. Unlike the call in LoadProxyInfo, this one
        // does not pass null for the workers.
        theApp.ApplyProxySetting(setting);
        setting.Save(ProfileStore::ForUser(), m_keeper);
        TellWhenNoKeyring(this, m_keeper);
    } else {
        // Turns the proxy off for this run only. The stored setting is not rewritten, so it
        // survives a login without proxy.
        theApp.m_nNetType = 0;
    }

    // The arguments are told apart by position alone: user name, password, company id. The order
    // must not change.
    AMFVariant param = AMFVariant::MakeArray();
    param.PushToArray(AMFVariant(m_strUserName.toStdString()));
    param.PushToArray(AMFVariant(m_strPassword.toStdString()));
    param.PushToArray(AMFVariant(m_strCompanyID.toStdString()));
    theApp.CallWebServiceArray(0, "LoginMeeting", "UserLogin", param);
}

// Takes the web-service replies and leaves every other message to the base class. A reply counts
// as handled even if its method is unknown or its parts are absent. A failed GetSlaveInfo is
// passed over without a message, since login works without a server list.
bool CLoginMeetingDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message != WM_WEBSERVICE_REPLY)
        return CDialogBase::OnMessage(message, wParam, lParam, result);
    result = 0;
    // Held in this frame until the handler returns, which can be long: an accepted login runs the
    // modal meeting list from inside this call.
    const WebServiceReply reply = AdoptWebServiceReply(wParam, lParam);
    if (!reply.request || !reply.result)
        return true;
    const std::string method = (*reply.request)["methodName"].AsString();
    const bool success = (*reply.result)["success"].AsBool();
    const AMFVariant& value = (*reply.result)["result"];
    if (method == "UserLogin") {
        if (success) {
            OnUserLoginReply(value);
        } else {
            // A check the server did not make is said as what it was, not as a wrong password.
            const QString refused = PasswordRefusal::Read(*reply.result).Text();
            MessageBox(this, refused.isEmpty() ? g_LoginDlg_ipalert : refused, QString(), MB_OK);
        }
        // Reached after success and refusal alike, so a user left on the form can try again.
        GetDlgItem(IDOK)->setEnabled(true);
    } else if (method == "getversion") {
        if (success)
            OnGetVersionReply(value);
        else
            ReturnToForm(g_LoginDlg_ipalert);
    } else if (method == "GetSlaveInfo") {
        if (success)
            OnGetSlaveInfoReply(value);
    }
    return true;
}

void CLoginMeetingDlg::OnGetSlaveInfoReply(const AMFVariant& result)
{
    // Anything but a non-empty array counts as no servers. Both lists are then emptied and the
    // choice is hidden, so no row of an older list can be picked.
    m_varServerList = result;
    const size_t count = m_varServerList.IsArray() ? m_varServerList.MapSize() : 0;
    if (count == 0) {
        m_varServerList = AMFVariant();
        m_varSlaveInfo = AMFVariant();
        ShowItem(IDC_AUTO_SELECT, false);
        ShowItem(IDC_MANUAL_SELECT, false);
        ShowItem(IDC_SERVERS, false);
        return;
    }
    auto* servers = GetControl<QComboBox>(IDC_SERVERS);
    servers->clear();
    // The rows keep the order of the list, which makes row + 1 a valid m_nServerID. Sorting or
    // skipping entries here would send the user to another server.
    for (size_t i = 0; i < count; ++i)
        servers->addItem(QString::fromStdString(std::as_const(m_varServerList)[i]["desc"].AsString()));
    m_varSlaveInfo = m_varServerList;
    // Turns the remembered number into a row: 3 of 5 servers selects row 2, while 3 with only 2
    // servers left falls back to row 0.
    servers->setCurrentIndex(m_nServerID >= 0 && static_cast<size_t>(m_nServerID) <= count ? m_nServerID - 1 : 0);
    if (IsChecked(IDC_PLATFORM_USER)) {
        ShowItem(IDC_MANUAL_SELECT, true);
        ShowItem(IDC_AUTO_SELECT, true);
        ShowItem(IDC_SERVERS, IsChecked(IDC_MANUAL_SELECT));
    }
}

void CLoginMeetingDlg::SaveLoginInfo()
{
    LoginInfo info;
    info.webip = m_strWebIp;
    info.webport = m_strWebPort;
    info.nickname = m_strUserName;
    info.isrecordpwd = IsChecked(IDC_RECORD_PWD);
    info.password = m_strPassword;
    info.isplatformsuser = IsChecked(IDC_PLATFORM_USER);
    // For other users the company id is the fixed "www" and there is no server choice, so these
    // fields keep their defaults instead of being stored.
    if (info.isplatformsuser) {
        info.companyid = m_strCompanyID;
        info.ismanualselect = IsChecked(IDC_MANUAL_SELECT);
        info.serverid = static_cast<unsigned>(m_nServerID);
    }
    // The password goes to the keyring (or is not remembered), never into the file.
    info.Save(ProfileStore::ForUser(), m_keeper);
    if (info.isrecordpwd)
        TellWhenNoKeyring(this, m_keeper);
}

// Carries an accepted login on to the version check. The dialog is only hidden meanwhile, not
// closed, because it still has to receive the getversion reply and may have to be shown again.
void CLoginMeetingDlg::OnUserLoginReply(const AMFVariant& result)
{
    // Success alone is not enough: the user's data must be an object with named fields, which are
    // read further down.
    if (!(result == VT_Object) || result.IsArray()) {
        MessageBox(this, g_LoginDlg_pwdalert, QString(), MB_OK);
        return;
    }
    // Saved only now, after the server accepted the login, so a mistyped name or password does not
    // replace the stored one.
    SaveLoginInfo();
    hide();

    CMeetListDlg list;
    list.SetLoginUser(result);
    if (list.DoModal() != IDOK) {
        EndDialog(IDCANCEL);
        return;
    }
    // The real name stands in when the account has no nickname.
    m_strNickName = result["nickname"].AsString();
    if (m_strNickName.empty())
        m_strNickName = result["realname"].AsString();
    m_strUserID = result["userid"].AsString();
    m_nMeetingID = static_cast<int>(list.m_nMeetingID);
    m_varSlaveInfo = m_varServerList;
    const size_t servers = m_varServerList.IsArray() ? m_varServerList.MapSize() : 0;
    // A picked server is passed on as an array of one, the same shape as the full list. With
    // m_nServerID 2, entry 1 is taken. With 0, or a number beyond the list, the whole list stays.
    if (m_nServerID > 0 && static_cast<size_t>(m_nServerID) <= servers) {
        AMFVariant picked = AMFVariant::MakeArray();
        picked.PushToArray(std::as_const(m_varServerList)[static_cast<size_t>(m_nServerID - 1)]);
        m_varSlaveInfo = picked;
    }
    m_strMeetingAddress = MeetingAddress::Build(m_strWebIp, m_strWebPort, m_nMeetingID, QString::fromStdString(m_strNickName),
                                                QString::fromStdString(m_strUserID), m_nServerID);

    // Registered again after the meeting list has run, so that the getversion reply comes to this
    // dialog.
    CWebServiceClient::GetInstance()->SetNotifyWindow(this);
    AMFVariant param = AMFVariant::MakeArray();
    param.PushToArray(AMFVariant(kVersionDate));
    param.PushToArray(AMFVariant(1));
    theApp.CallWebServiceArray(0, "Config", "getversion", param);
}

// Last step of the login. A current version ends the dialog with IDOK and keeps the address built
// in OnUserLoginReply, and an unreadable reply goes back to the form. A newer version falls out of
// the switch to the updater.
void CLoginMeetingDlg::OnGetVersionReply(const AMFVariant& result)
{
    VersionReply newer;
    switch (ReadVersionReply(result, newer)) {
    case VersionReplyStatus::Current:
        EndDialog(IDOK);
        return;
    case VersionReplyStatus::Invalid:
        ReturnToForm(g_LoginDlg_ipalert);
        return;
    case VersionReplyStatus::NewVersion:
        break;
    }
    // The updater gets the meeting's details within its own address, built from the members
    // OnUserLoginReply filled. The dialog then ends with kUpdaterStarted instead of IDOK, which
    // tells the caller not to treat this as a plain login.
    const QString copy = MeetingAddress::BuildUpdaterCopy(m_strWebIp, m_strWebPort, m_nMeetingID,
                                                          QString::fromStdString(m_strNickName), QString::fromStdString(m_strUserID));
    m_strUpdateUrl = BuildUpdaterUrl(newer, copy, CMeetingApp::GetLocaleName());
    if (m_startUpdater)
        m_startUpdater(m_strUpdateUrl);
    EndDialog(kUpdaterStarted);
}

// Needs the dialog hidden by OnUserLoginReply. The address is cleared because it belongs to a
// login that did not finish.
void CLoginMeetingDlg::ReturnToForm(const QString& message)
{
    // A failed version check shows the form again instead of leaving the
    // program without a window.
    m_strMeetingAddress.clear();
    show();
    MessageBox(this, message, QString(), MB_OK);
    GetDlgItem(IDOK)->setEnabled(true);
}
