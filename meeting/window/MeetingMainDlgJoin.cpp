// The join: client configuration, meeting properties, server choice, the
// connection and its outcome. Every step after the first is driven by a web
// reply or by the connection status.

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CExchangeAreaDlg.h"
#include "CHttpTransfer.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CWebServiceClient.h"
#include "CRightsManager.h"
#include "CNetworkSettingDlg.h"
#include "FeatureString.h"
#include "ConnectInfoBuilder.h"
#include "ConnectStatusDecision.h"
#include "JoinErrorTable.h"
#include "MediaProxy.h"
#include "MeetingConfig.h"
#include "JoinProperties.h"
#include "QuestionController.h"
#include "ServerChoice.h"
#include "CParticipant.h"
#include "LanguageTexts.h"

#include <QLoggingCategory>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcMeetingJoin, "tessaly.meeting.join")

namespace {

// These texts are converted with fromLatin1, so they have to stay within Latin-1.
constexpr const char* kConfigFailed = "OnGetConfig Failed!";
constexpr const char* kPropertiesFailed = "Get Meeting Property Failed!";
constexpr const char* kServerListFailed = "GetSlaveInfo Failed!";

// Takes the leading digits only: "0042" gives 42 and "12ab" gives 12, while empty or non-numeric
// text gives 0. The web calls in this file send this number; the connection itself uses the id as
// text.
int MeetingNumber(const std::string& meetingId)
{
    return std::atoi(meetingId.c_str());
}

} // namespace

// --- configuration ---

void CMeetingMainDlg::OnGetConfigReply(const AMFVariant& result)
{
    const MeetingConfig config = MeetingConfig::FromReply(result, m_Session.m_strWebHost, m_Session.m_strWebBase);
    m_Session.m_Config = config;
    // Done before the flag below is set, so whoever finds the configuration received also finds
    // the application's settings in place.
    config.ApplyTo(theApp);

    CHttpTransfer* transfer = CHttpTransfer::GetInstance();
    transfer->SetUploadUrl(config.UploadUrl());
    transfer->SetDownloadBaseUrl(config.DownloadBase());
    ConnectTransferSignals();
    // One of the two flags OnGetSlaveInfoReply insists on; it is set only once the configuration
    // and the transfer URLs are in place.
    m_Session.m_bConfigReceived = true;
}

void CMeetingMainDlg::OnConfigFailed()
{
    MessageBox(this, QString::fromLatin1(kConfigFailed), QString(), MB_OK);
    // Nothing more can happen in this window without a configuration.
    EndMeeting(MeetingEnd::ConfigFailed);
}

// --- meeting properties ---

void CMeetingMainDlg::RequestMeetingProp()
{
    AMFVariant parameters;
    // The arguments are positional, so their order is part of the call: meeting number, 0, address
    // role.
    parameters[0u] = MeetingNumber(m_Session.m_Join.m_strMeetingID);
    parameters[1u] = 0;
    parameters[2u] = m_Session.m_nAddressRole;
    theApp.CallWebServiceArray(0, "Meeting", "GetMeetingProp", parameters);
}

// With a proxy in use the settings dialog takes the place of the error message: OK asks for the
// properties again and keeps the window, any other answer ends the meeting. Without a proxy, or
// without a client, the message is shown and the meeting ends.
void CMeetingMainDlg::OnMeetingPropFailed()
{
    CRtmpClient* client = theApp.GetRtmpClient();
    if (client && client->IsProxyEnabled()) {
        if (AskNetworkSettings() == IDOK) {
            RequestMeetingProp();
            return;
        }
    } else {
        MessageBox(this, QString::fromLatin1(kPropertiesFailed), QString(), MB_OK);
    }
    EndMeeting(MeetingEnd::PropertiesFailed);
}

void CMeetingMainDlg::OnGetMeetingPropReply(const AMFVariant& result)
{
    // Meaningful only for a join error; the other two outcomes do not read it.
    int code = 0;
    // Only a result classified as properties goes on. The other two return before any session or
    // application state has been touched.
    switch (JoinProperties::Classify(result, &code)) {
    case JoinPropertiesKind::Missing:
        MessageBox(this, QString::fromLatin1(kPropertiesFailed), QString(), MB_OK);
        return;
    case JoinPropertiesKind::JoinError:
        ShowJoinError(code);
        return;
    case JoinPropertiesKind::Properties:
        break;
    }
    const JoinProperties properties = JoinProperties::FromResult(result);
    // Has to come before the lines below, which read the sync flags and the meeting texts back
    // from the session.
    m_Session.ApplyJoinProperties(properties);
    theApp.SetMeetingID(properties.m_strMeetingID);
    theApp.m_nProductType = properties.m_nProductType;
    if (m_pQuestions)
        m_pQuestions->OnMeetingProperties();
    // Other product types leave the application's sync flags as they are here; the feature string
    // can still switch them on.
    if (properties.m_nProductType == 1) {
        theApp.m_bSyncVideoMode = m_Session.m_bSyncVideoMode;
        theApp.m_bSyncVideoAuto = m_Session.m_bSyncVideoAuto;
    }
    const JoinProperties& join = m_Session.m_Join;
    if (m_pDataDlg)
        m_pDataDlg->SetMeetingInfo(join.m_strMeetingInfo, join.m_strSpeakerInfo, join.m_strScheduleInfo, join.m_strMeetingName);
    if (m_pBottomDlg)
        m_pBottomDlg->SetMeetingName(QString::fromStdString(join.m_strMeetingName));
    // The second flag OnGetSlaveInfoReply waits for. The meeting id that the connect information
    // needs is in the session by now.
    m_Session.m_bMeetingPropReceived = true;
    // Runs after the product type's copy of the sync flags, so that a feature string asking for
    // synchronous video has the last word.
    ApplyFeatureString();
    theApp.CallWebService(0, "System", "GetAppInfo", AMFVariant(MeetingNumber(m_Session.m_Join.m_strMeetingID)));
}

void CMeetingMainDlg::ApplyFeatureString()
{
    // The string is applied to theApp first because the feature switches tested below are read
    // from there. A true result turns both sync flags on, in the session and in the application
    // alike; a false one leaves them unchanged.
    if (FeatureString::Apply(m_Session.m_Join.m_strUseage, theApp)) {
        m_Session.m_bSyncVideoMode = true;
        m_Session.m_bSyncVideoAuto = true;
        theApp.m_bSyncVideoMode = true;
        theApp.m_bSyncVideoAuto = true;
    }
    // The rights of switched-off features, in the applier's order.
    CRightsManager* rights = CRightsManager::GetInstance();
    // These steps only take rights away. A feature that is switched on gets nothing granted here.
    if (!theApp.m_bUseAudio)
        rights->RemoveOpenAudio();
    if (!theApp.m_bUseVideo)
        rights->RemoveRotation();
    if (!theApp.m_bUseRecord)
        rights->RemoveRecord();
    if (!theApp.m_bUseVideoCycle)
        rights->RemoveRotation();
    if (!theApp.m_bUseVote)
        rights->RemoveVoteRights();
    if (!theApp.m_bUseQA)
        rights->RemoveQuestionRights();
    // The appliers of the panels that exist so far, in their order.
    ApplyUserListFeatures();
    if (m_pBottomDlg)
        m_pBottomDlg->RecalcLayout();
    ApplyTopBarFeatures();
    // Last, because the layout state reads the video and document list switches that were settled
    // above.
    Layout();
}

void CMeetingMainDlg::ShowJoinError(int code)
{
    // The window goes first, which is why the message box below has no parent.
    hide();
    MessageBox(nullptr, JoinErrorText(code), g_MRC_alert_title, MB_OK);
    // The process ends through the normal teardown, with the join error's code.
    EndMeeting(MeetingEnd::JoinError);
}

// --- server choice ---

void CMeetingMainDlg::RequestServerList()
{
    // A default value means no server list is held yet, so one is requested and the connection
    // waits for OnGetSlaveInfoReply. A list already held is used as it is, without a web call.
    if (theApp.m_varSlaveInfo == AMFVariant()) {
        theApp.CallWebService(0, "System", "GetSlaveInfo", AMFVariant(""));
        return;
    }
    ConnectToMediaServer(theApp.m_varSlaveInfo);
}

void CMeetingMainDlg::OnServerListFailed()
{
    MessageBox(this, QString::fromLatin1(kServerListFailed), QString(), MB_OK);
    EndMeeting(MeetingEnd::ServerListFailed);
}

void CMeetingMainDlg::OnGetSlaveInfoReply(const AMFVariant& result)
{
    // Connecting needs the media server settings from the configuration and the meeting id from
    // the properties, so a list that arrives before both is dropped.
    if (!m_Session.m_bConfigReceived || !m_Session.m_bMeetingPropReceived)
        return;
    ConnectToMediaServer(ChooseServers(result, m_Session.m_nServerIndex));
}

// Gathers the connect information, sets the proxy, adds the web session and starts the connection.
// It does not wait for the outcome, which HandleConnectStatus deals with.
void CMeetingMainDlg::ConnectToMediaServer(const AMFVariant& serverList)
{
    CRtmpClient* client = theApp.GetRtmpClient();
    if (!client)
        return;
    // A fresh configuration with only these six settings goes to the builder. Another setting that
    // the connect information is to use must be copied here as well, or the builder sees its
    // default.
    MeetingConfig config;
    config.m_strEnterPrise = m_Session.m_Config.m_strEnterPrise;
    config.m_bMasterServer = m_Session.m_Config.m_bMasterServer;
    config.m_strMediaServerIP = m_Session.m_Config.m_strMediaServerIP;
    config.m_strMediaServerPort = m_Session.m_Config.m_strMediaServerPort;
    config.m_strSlaveMediaServerPort = m_Session.m_Config.m_strSlaveMediaServerPort;
    config.m_strMediaServerInstName = m_Session.m_Config.m_strMediaServerInstName;
    // Without a local participant an empty object is passed, so the builder gets an object either
    // way.
    const AMFVariant meetingParam = m_Session.m_pLocalUser ? m_Session.m_pLocalUser->ToMeetingParam() : AMFVariant::MakeObject();
    const AMFVariant info = BuildConnectInfo(config, m_Session.m_Join.m_strMeetingID, serverList, meetingParam);

    const MediaProxy proxy = MediaProxy::FromSettings(theApp.m_nNetType, theApp.m_strProxyIP, theApp.m_strProxyPort,
                                                      theApp.m_strProxyUser, theApp.m_strProxyPwd);
    // The proxy has to be set before Connect for this connection to use it.
    if (proxy.InUse())
        client->SetProxy(proxy.kind, proxy.host, proxy.port, proxy.user, proxy.password);
    // Logged before the session token is added; info is const, so the token can only enter the
    // copy made below.
    qCDebug(lcMeetingJoin).noquote() << QString::fromStdString(info.SerializeToJSON());
    // The web session goes along (never into the log): meetingd links this
    // connection to it, so a chair the web service granted can be taken.
    AMFVariant connectInfo = info;
    // With an empty token the key is left out altogether rather than sent as an empty text.
    if (const std::string session = CWebServiceClient::GetInstance()->SessionToken(); !session.empty())
        connectInfo["session"] = session;
    client->Connect(AMFVariant(), connectInfo);
    if (m_pBottomDlg)
        m_pBottomDlg->SetStatusText(g_Caption_MeetingDlg_LoginInfo);
}

// --- the connection ---

void CMeetingMainDlg::HandleConnectStatus(const AMFVariant& status, const std::string& serverAddress)
{
    CRtmpClient* client = theApp.GetRtmpClient();
    // A missing client counts as having no proxy. The decision also carries the texts to show, so
    // the branches below only act on it.
    const ConnectStatusDecision decision =
        ConnectStatusDecision::Decide(status, serverAddress, client && client->IsProxyEnabled());
    using Action = ConnectStatusDecision::Action;
    switch (decision.action) {
    case Action::Connected:
        qCInfo(lcMeetingJoin) << "connected to" << QString::fromStdString(serverAddress);
        // The heartbeat starts only on a successful connection, not when the attempt is made.
        SetTimer(TIMER_HEARTBEAT, kHeartbeatMs);
        RequestDocumentList();
        if (!decision.notice.isEmpty())
            ShowLocalNotice(decision.notice);
        return;
    case Action::Rejected:
        // The decision is captured by value because the deferred work can run after this function
        // has returned and its local is gone.
        Defer([this, decision] {
            MessageBox(this, decision.message, decision.title, MB_OK);
            EndMeeting(MeetingEnd::ConnectRefused);
        });
        return;
    case Action::AskNetworkSettings:
        Defer([this, decision] {
            // OK starts over from the meeting properties instead of just reconnecting; any other
            // answer shows the failure and ends the meeting.
            if (AskNetworkSettings() == IDOK) {
                RequestMeetingProp();
                return;
            }
            MessageBox(this, decision.message, decision.title, MB_OK);
            EndMeeting(MeetingEnd::ConnectFailed);
        });
        return;
    // Retry is handled just like Failed: the message is shown and the meeting ends, with no new
    // attempt from here.
    case Action::Failed:
    case Action::Retry:
        Defer([this, decision] {
            MessageBox(this, decision.message, decision.title, MB_OK);
            EndMeeting(MeetingEnd::ConnectFailed);
        });
        return;
    }
}

void CMeetingMainDlg::RequestDocumentList()
{
    theApp.CallWebServiceBase2(0, "Meeting", "GetMeetingDocList", AMFVariant(MeetingNumber(m_Session.m_Join.m_strMeetingID)));
}

void CMeetingMainDlg::ShowConnectedServer(const std::string& serverAddress)
{
    // An empty notice means there is nothing to tell, and the chat area is left alone.
    const QString notice = ConnectStatusDecision::ConnectedServerNotice(serverAddress);
    if (!notice.isEmpty())
        ShowLocalNotice(notice);
}

// Fills the dialog with the current settings and returns its result. Both callers go on only with
// IDOK and take anything else as giving up.
int CMeetingMainDlg::AskNetworkSettings()
{
    CNetworkSettingDlg dialog;
    // A negative type, such as -1, is shown as type 0.
    dialog.m_nNetType = theApp.m_nNetType < 0 ? 0 : theApp.m_nNetType;
    dialog.m_strProxyIP = theApp.m_strProxyIP;
    dialog.m_strProxyPort = theApp.m_strProxyPort;
    dialog.m_strUserName = theApp.m_strProxyUser;
    dialog.m_strPassword = theApp.m_strProxyPwd;
    return dialog.DoModal();
}
