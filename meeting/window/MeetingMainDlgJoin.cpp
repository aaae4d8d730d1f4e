// The join: client configuration, meeting properties, server choice, the
// connection and its outcome. Every step after the first is driven by a web
// reply or by the connection status.

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CExchangeAreaDlg.h"
#include "CHttpTransfer.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CNetworkSettingDlg.h"
#include "FeatureString.h"
#include "JoinRules.h"
#include "LanguageTexts.h"

#include <QLoggingCategory>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcMeetingJoin, "tessaly.meeting.join")

namespace {

constexpr const char* kConfigFailed = "OnGetConfig Failed!";
constexpr const char* kPropertiesFailed = "Get Meeting Property Failed!";
constexpr const char* kServerListFailed = "GetSlaveInfo Failed!";

int MeetingNumber(const std::string& meetingId)
{
    return std::atoi(meetingId.c_str());
}

} // namespace

// --- configuration ---

void CMeetingMainDlg::OnGetConfigReply(const AMFVariant& result)
{
    m_strEnterPrise = result["EnterPrise"].AsString();
    m_strMediaServerIP = result["MediaServerIP"].AsString();
    if (m_strMediaServerIP.empty())
        m_strMediaServerIP = m_strWebHost;
    m_strMediaServerPort = result["MediaServerPort"].AsString();
    m_strSlaveMediaServerPort = result["SlaveMediaServerPort"].AsString();
    m_strMediaServerInstName = result["MediaServerInstName"].AsString();
    m_strVNCServerIP = result["VNCServerIP"].AsString();
    if (m_strVNCServerIP.empty())
        m_strVNCServerIP = m_strWebHost;
    m_strVNCPort = result["VNCPort"].AsString();
    theApp.m_bHDVideo = result["HDVideo"].AsString() == "T";
    theApp.m_strCycle = result["Cycle"].AsString();
    theApp.m_bDocDownload = result["DOCDownload"].AsString() == "T";
    theApp.m_bMultiStream = result["MultiStream"].AsString() == "T";
    theApp.m_strDocConvertServerAddr = result["DocConvertServerAddr"].AsString();
    if (theApp.m_strDocConvertServerAddr.empty())
        theApp.m_strDocConvertServerAddr = m_strWebBase;
    if (result["ServerType"].AsString() == "S")
        m_bMasterServer = false;
    theApp.SetProductType(QString::fromStdString(result["ProductType"].AsString()));

    CHttpTransfer* transfer = CHttpTransfer::GetInstance();
    transfer->SetUploadUrl(theApp.m_strDocConvertServerAddr + "/" + result["UploadFileAddr"].AsString());
    transfer->SetDownloadBaseUrl(theApp.m_strDocConvertServerAddr);
    ConnectTransferSignals();
    m_bConfigReceived = true;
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
    parameters[0u] = MeetingNumber(m_strMeetingID);
    parameters[1u] = 0;
    parameters[2u] = m_nAddressRole;
    theApp.CallWebServiceArray(0, "Meeting", "GetMeetingProp", parameters);
}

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
    switch (JoinRules::ClassifyProperties(result)) {
    case PropertiesReply::Missing:
        MessageBox(this, QString::fromLatin1(kPropertiesFailed), QString(), MB_OK);
        return;
    case PropertiesReply::JoinError:
        ShowJoinError(JoinRules::JoinErrorCode(result));
        return;
    case PropertiesReply::Properties:
        break;
    }
    const MeetingProperties properties = JoinRules::ReadProperties(result);
    m_nLayoutMode = properties.layoutMode;
    m_nMaxOpenVideoNum = properties.maxOpenVideoNum;
    m_nMaxSpeakerNum = properties.maxSpeakerNum;
    m_nVideoCodecType = properties.videoCodecType;
    m_nVideoSize = properties.videoSize;
    m_nTimeBegin = properties.timeBegin;
    m_nTimeEnd = properties.timeEnd;
    m_nModifySetting = properties.modifySetting;
    m_strMeetingID = properties.meetingID;
    theApp.SetMeetingID(m_strMeetingID);
    m_strSerial = properties.serial;
    m_strUseage = properties.useage;
    m_nAudioMode = properties.audioMode;
    m_strScheduleInfo = properties.scheduleInfo;
    m_strSpeakerInfo = properties.speakerInfo;
    m_strMeetingInfo = properties.meetingInfo;
    m_strMeetingName = properties.meetingName;
    theApp.m_nProductType = properties.productType;
    m_nSaveChat = properties.saveChat;
    m_strMeetingUserType = properties.meetingUserType;

    if (theApp.m_nProductType == 1) {
        m_bSyncVideoMode = true;
        m_bSyncVideoAuto = false;
        theApp.m_bSyncVideoMode = m_bSyncVideoMode;
        theApp.m_bSyncVideoAuto = m_bSyncVideoAuto;
    } else {
        m_bAutoSendQuestion = false;
    }
    if (m_pDataDlg)
        m_pDataDlg->SetMeetingInfo(m_strMeetingInfo, m_strSpeakerInfo, m_strScheduleInfo, m_strMeetingName);
    if (m_pBottomDlg)
        m_pBottomDlg->SetMeetingName(QString::fromStdString(m_strMeetingName));
    m_bMeetingPropReceived = true;
    ApplyFeatureString();
    theApp.CallWebService(0, "System", "GetAppInfo", AMFVariant(MeetingNumber(m_strMeetingID)));
}

void CMeetingMainDlg::ApplyFeatureString()
{
    if (FeatureString::Apply(m_strUseage, theApp)) {
        m_bSyncVideoMode = true;
        m_bSyncVideoAuto = true;
        theApp.m_bSyncVideoMode = true;
        theApp.m_bSyncVideoAuto = true;
    }
    // The appliers of the panels that exist so far, in their order.
    if (m_pBottomDlg)
        m_pBottomDlg->RecalcLayout();
    Layout();
}

void CMeetingMainDlg::ShowJoinError(int code)
{
    hide();
    MessageBox(nullptr, JoinRules::JoinErrorText(code), g_MRC_alert_title, MB_OK);
    // The process ends through the normal teardown, with the join error's code.
    EndMeeting(MeetingEnd::JoinError);
}

// --- server choice ---

void CMeetingMainDlg::RequestServerList()
{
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
    if (!m_bConfigReceived || !m_bMeetingPropReceived)
        return;
    ConnectToMediaServer(JoinRules::ChooseServers(result, m_nServerIndex));
}

void CMeetingMainDlg::ConnectToMediaServer(const AMFVariant& serverList)
{
    CRtmpClient* client = theApp.GetRtmpClient();
    if (!client)
        return;
    JoinServerConfig config;
    config.enterPrise = m_strEnterPrise;
    config.masterServer = m_bMasterServer;
    config.mediaServerIP = m_strMediaServerIP;
    config.mediaServerPort = m_strMediaServerPort;
    config.slaveMediaServerPort = m_strSlaveMediaServerPort;
    config.mediaServerInstName = m_strMediaServerInstName;
    config.meetingID = m_strMeetingID;
    const AMFVariant info = JoinRules::BuildConnectInfo(config, serverList, LocalMeetingParam());

    const int kind = JoinRules::ProxyKind(theApp.m_nNetType);
    if (kind != RTMP_PROXY_NONE)
        client->SetProxy(kind, theApp.m_strProxyIP, std::atoi(theApp.m_strProxyPort.c_str()), theApp.m_strProxyUser,
                         theApp.m_strProxyPwd);
    qCDebug(lcMeetingJoin).noquote() << QString::fromStdString(info.SerializeToJSON());
    client->Connect(AMFVariant(), info);
    if (m_pBottomDlg)
        m_pBottomDlg->SetStatusText(g_Caption_MeetingDlg_LoginInfo);
}

// --- the connection ---

void CMeetingMainDlg::HandleConnectStatus(const AMFVariant& status, const std::string& serverAddress)
{
    const AMFVariant& info = status["invoke"]["parameters"][1u];
    const ConnectOutcome outcome = JoinRules::ForConnectStatus(info["code"].AsString(), info["application"]);
    switch (outcome.step) {
    case ConnectStep::Connected:
        qCInfo(lcMeetingJoin) << "connected to" << QString::fromStdString(serverAddress);
        SetTimer(TIMER_HEARTBEAT, kHeartbeatMs);
        RequestDocumentList();
        ShowConnectedServer(serverAddress);
        return;
    case ConnectStep::Refused: {
        const QString message = outcome.message;
        Defer([this, message] {
            MessageBox(this, message, g_MRC_alert_title, MB_OK);
            EndMeeting(MeetingEnd::ConnectRefused);
        });
        return;
    }
    case ConnectStep::Failed:
        Defer([this] {
            CRtmpClient* client = theApp.GetRtmpClient();
            if (client && client->IsProxyEnabled() && AskNetworkSettings() == IDOK) {
                RequestMeetingProp();
                return;
            }
            MessageBox(this, g_MRC_S2C_connectFail, QString(), MB_OK);
            EndMeeting(MeetingEnd::ConnectFailed);
        });
        return;
    case ConnectStep::Lost:
        Defer([this] {
            MessageBox(this, g_MRC_S2C_connectRetry, QString(), MB_OK);
            EndMeeting(MeetingEnd::ConnectFailed);
        });
        return;
    }
}

void CMeetingMainDlg::RequestDocumentList()
{
    theApp.CallWebServiceBase2(0, "Meeting", "GetMeetingDocList", AMFVariant(MeetingNumber(m_strMeetingID)));
}

void CMeetingMainDlg::ShowConnectedServer(const std::string& serverAddress)
{
    const std::string last = JoinRules::DottedQuadLastPart(serverAddress);
    if (!last.empty())
        ShowLocalNotice(g_ConnectServet_Text + QString::fromStdString(last) + g_ConnectServet_Server);
}

int CMeetingMainDlg::AskNetworkSettings()
{
    CNetworkSettingDlg dialog;
    dialog.m_nNetType = theApp.m_nNetType < 0 ? 0 : theApp.m_nNetType;
    dialog.m_strProxyIP = theApp.m_strProxyIP;
    dialog.m_strProxyPort = theApp.m_strProxyPort;
    dialog.m_strUserName = theApp.m_strProxyUser;
    dialog.m_strPassword = theApp.m_strProxyPwd;
    return dialog.DoModal();
}
