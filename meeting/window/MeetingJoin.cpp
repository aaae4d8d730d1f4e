// The join: client configuration, meeting properties, server choice, the
// connection and its outcome. Every step after the first is driven by a web
// reply or by the connection status.

#include "QuestionController.h"
#include "VoteController.h"
#include "MediaController.h"
#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CExchangeAreaDlg.h"
#include "CHttpTransfer.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "MeetingJoin.h"

#include <QTimer>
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
#include "ServerChoice.h"
#include "CParticipant.h"
#include "LanguageTexts.h"

#include <QLoggingCategory>

#include <cstdlib>

// The join's own steps log under this category and the web replies under the one further down, so
// each can be switched on by itself.
Q_LOGGING_CATEGORY(lcMeetingJoin, "tessaly.meeting.join")

namespace {

// This text goes to the log only, since OnConfigFailed shows a translated message. The two below
// it are shown to the user in a message box.
constexpr const char* kConfigFailed = "OnGetConfig Failed!";
constexpr const char* kPropertiesFailed = "Get Meeting Property Failed!";
constexpr const char* kServerListFailed = "GetSlaveInfo Failed!";

} // namespace

// --- configuration ---

#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "MeetingJoin.h"
#include "CParticipantManager.h"
#include "LanguageTexts.h"
#include "PasswordRefusal.h"
#include "ReplyTable.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMeetingReplies, "tessaly.meeting.replies")

namespace {

// The order is the lookup order: the first row whose method matches runs.
constexpr ReplyRow<MeetingJoin> kReplies[] = {
    {"GetConfig", &MeetingJoin::OnGetConfigReplyRow, &MeetingJoin::OnConfigFailed},
    {"GetSlaveInfo", &MeetingJoin::OnGetSlaveInfoReply, &MeetingJoin::OnServerListFailed},
    {"GetMeetingProp", &MeetingJoin::OnGetMeetingPropReplyRow, &MeetingJoin::OnMeetingPropFailed},
    {"GetMeetingPropBySerial", &MeetingJoin::OnGetMeetingPropReplyRow, &MeetingJoin::OnMeetingPropFailed},
    {"GetMeetingQANew", &MeetingJoin::OnGetMeetingQANewReply, nullptr},
    {"SaveQ", &MeetingJoin::OnSaveQAReply, nullptr},
    {"SaveA", &MeetingJoin::OnSaveQAReply, nullptr},
    {"GetFileList", &MeetingJoin::OnGetFileListReply, &MeetingJoin::OnGetFileListFailed},
    {"GetMeetingDocList", &MeetingJoin::OnGetMeetingDocListReply, &MeetingJoin::OnDocListFailed},
    {"GetIMUserList", &MeetingJoin::OnGetIMUserListReply, &MeetingJoin::OnIMUserListFailed},
    {"AddVote", &MeetingJoin::OnAddVoteReply, &MeetingJoin::OnAddVoteFailed},
    {"GetVoteGridObj", &MeetingJoin::OnGetVoteGridObjReply, &MeetingJoin::OnGetVoteGridFailed},
    {"GetVote", &MeetingJoin::OnGetVoteReply, &MeetingJoin::OnVoteFailed},
    {"GetInfoByVoteIDObj", &MeetingJoin::OnGetInfoByVoteIDObjReply, &MeetingJoin::OnVoteFailed},
    {"UpdateVoteObj", &MeetingJoin::OnUpdateVoteObjReply, &MeetingJoin::OnUpdateVoteFailed},
    {"GetAppInfo", &MeetingJoin::OnGetAppInfoReply, nullptr},
    {"GetMeetingRecord", &MeetingJoin::OnGetMeetingRecordReply, &MeetingJoin::OnMeetingRecordFailed},
    {"GetUserRelatedInfo", &MeetingJoin::OnGetUserRelatedInfoReply, nullptr},
    {"RequestChairman", &MeetingJoin::OnRequestChairmanReply, &MeetingJoin::OnRequestChairmanFailed},
};

} // namespace

void MeetingJoin::OnGetConfigReply(const AMFVariant& result)
{
    // The configuration is stored twice: in the session, from which ConnectToMediaServer later
    // takes the server fields, and in theApp, for the rest of the program.
    const MeetingConfig config = MeetingConfig::FromReply(result, m_dlg.m_Session.m_strWebHost, m_dlg.m_Session.m_strWebBase);
    m_dlg.m_Session.m_Config = config;
    config.ApplyTo(theApp);

    CHttpTransfer* transfer = CHttpTransfer::GetInstance();
    transfer->SetUploadUrl(config.UploadUrl());
    transfer->SetDownloadBaseUrl(config.DownloadBase());
    // The session this configuration came with: the upload server stores
    // files only for it.
    transfer->SetSessionToken(CWebServiceClient::GetInstance()->SessionToken());
    m_dlg.ConnectTransferSignals();
    // OnGetSlaveInfoReply ignores a server list until this flag and m_bMeetingPropReceived are
    // both set.
    m_dlg.m_Session.m_bConfigReceived = true;
}

void MeetingJoin::OnConfigFailed()
{
    // As with a join error: no empty meeting window behind the message. A
    // server that answered refused the meeting; one that did not is out of reach.
    m_dlg.hide();
    // m_bReplyAnswered belongs to the reply being handled: OnWebServiceReply sets it just before
    // it calls this method.
    qCInfo(lcMeetingJoin) << kConfigFailed << (m_bReplyAnswered ? "(refused)" : "(no answer)");
    MessageBox(nullptr, m_bReplyAnswered ? g_MRC_S2C_meetingNotFound : g_MRC_S2C_connectFail, g_MRC_alert_title, MB_OK);
    // Nothing more can happen in this window without a configuration.
    m_dlg.EndMeeting(MeetingEnd::ConfigFailed);
}

void MeetingJoin::RequestMeetingProp()
{
    AMFVariant parameters;
    // The parameters are told apart by position, not by name: the meeting number, a 0, and the
    // role taken from the address. Their order is part of the call.
    parameters[0u] = MeetingNumber(m_dlg.m_Session.m_Join.m_strMeetingID);
    parameters[1u] = 0;
    parameters[2u] = m_dlg.m_Session.m_nAddressRole;
    theApp.CallWebServiceArray(0, "Meeting", "GetMeetingProp", parameters);
}

void MeetingJoin::OnMeetingPropFailed()
{
    CRtmpClient* client = theApp.GetRtmpClient();
    // Only a client that uses a proxy gets a second chance. After OK the properties are requested
    // again, and another failure comes back here, so the user can try until Cancel.
    if (client && client->IsProxyEnabled() && AskNetworkSettings() == IDOK) {
        RequestMeetingProp();
        return;
    }
    // Without a proxy, or when the user cancels the proxy settings, the
    // program ends, and says why first.
    MessageBox(&m_dlg, QString::fromLatin1(kPropertiesFailed), QString(), MB_OK);
    m_dlg.EndMeeting(MeetingEnd::PropertiesFailed);
}

void MeetingJoin::OnGetMeetingPropReply(const AMFVariant& result)
{
    int code = 0;
    // Only Properties gets past this switch. The other two kinds return before anything is written
    // to the session or to theApp, and code has a meaning only for JoinError.
    switch (JoinProperties::Classify(result, &code)) {
    case JoinPropertiesKind::Missing:
        MessageBox(&m_dlg, QString::fromLatin1(kPropertiesFailed), QString(), MB_OK);
        return;
    case JoinPropertiesKind::JoinError:
        ShowJoinError(code);
        return;
    case JoinPropertiesKind::Properties:
        break;
    }
    const JoinProperties properties = JoinProperties::FromResult(result);
    // The session takes the properties first, because the lines below read the
    // synchronised-watching modes and the meeting's texts back from it.
    m_dlg.m_Session.ApplyJoinProperties(properties);
    theApp.SetMeetingID(properties.m_strMeetingID);
    theApp.m_nProductType = properties.m_nProductType;
    if (m_dlg.m_pQuestions)
        m_dlg.m_pQuestions->OnMeetingProperties();
    // For other product types theApp keeps its modes at this point. ApplyFeatureString, called
    // below, can still switch both modes on for any type.
    if (properties.m_nProductType == 1) {
        theApp.m_bSyncVideoMode = m_dlg.m_Session.m_bSyncVideoMode;
        theApp.m_bSyncVideoAuto = m_dlg.m_Session.m_bSyncVideoAuto;
    }
    const JoinProperties& join = m_dlg.m_Session.m_Join;
    if (m_dlg.m_Panels.m_pDataDlg)
        m_dlg.m_Panels.m_pDataDlg->SetMeetingInfo(join.m_strMeetingInfo, join.m_strSpeakerInfo, join.m_strScheduleInfo, join.m_strMeetingName);
    if (m_dlg.m_Panels.m_pBottomDlg)
        m_dlg.m_Panels.m_pBottomDlg->SetMeetingName(QString::fromStdString(join.m_strMeetingName));
    m_dlg.m_Session.m_bMeetingPropReceived = true;
    // This needs the session's properties and the product type set above: it reads the feature
    // string from the session and then lays out the window.
    ApplyFeatureString();
    // The reply goes to OnGetAppInfoReply, which fills the session's list of application names.
    // The join does not wait for it.
    theApp.CallWebService(0, "System", "GetAppInfo", AMFVariant(MeetingNumber(m_dlg.m_Session.m_Join.m_strMeetingID)));
}

void MeetingJoin::ApplyFeatureString()
{
    // Apply writes the feature switches into theApp, so it has to run before the rights and the
    // panels below, which depend on them. When it returns true, both synchronised-watching modes
    // go on, in the session and in theApp alike, so that the two copies agree.
    if (FeatureString::Apply(m_dlg.m_Session.m_Join.m_strUseage, theApp)) {
        m_dlg.m_Session.m_bSyncVideoMode = true;
        m_dlg.m_Session.m_bSyncVideoAuto = true;
        theApp.m_bSyncVideoMode = true;
        theApp.m_bSyncVideoAuto = true;
    }
    // The rights of switched-off features, in the applier's order.
    CRightsManager* rights = CRightsManager::GetInstance();
    if (!theApp.m_bUseAudio)
        rights->RemoveOpenAudio();
    if (!theApp.m_bUseVideo)
        rights->RemoveRotation();
    if (!theApp.m_bUseRecord)
        rights->RemoveRecord();
    // The rotation right goes when either video or the video cycle is off, so with both off it is
    // removed twice.
    if (!theApp.m_bUseVideoCycle)
        rights->RemoveRotation();
    if (!theApp.m_bUseVote)
        rights->RemoveVoteRights();
    if (!theApp.m_bUseQA)
        rights->RemoveQuestionRights();
    // The appliers of the panels that exist so far, in their order.
    m_dlg.ApplyUserListFeatures();
    if (m_dlg.m_Panels.m_pBottomDlg)
        m_dlg.m_Panels.m_pBottomDlg->RecalcLayout();
    m_dlg.ApplyTopBarFeatures();
    m_dlg.ApplyDataAreaFeatures();
    // The recorded meetings' tab, for product type 1.
    if (m_dlg.m_Panels.m_pDataDlg)
        m_dlg.m_Panels.m_pDataDlg->AddVodTab();
    // The layout comes last, after the panels have taken over the switches and the data area has
    // its tab.
    m_dlg.Layout();
}

void MeetingJoin::ShowJoinError(int code)
{
    // The window is hidden before the message, which therefore has no parent window. MessageBox
    // waits for the user, so the meeting ends only after the text has been read.
    m_dlg.hide();
    MessageBox(nullptr, JoinErrorText(code), g_MRC_alert_title, MB_OK);
    // The process ends through the normal teardown, with the join error's code.
    m_dlg.EndMeeting(MeetingEnd::JoinError);
}

void MeetingJoin::RequestServerList()
{
    // An empty value means that no server list is known yet, and the reply then carries on in
    // OnGetSlaveInfoReply. A list already held by theApp is used as it is, without ChooseServers.
    if (theApp.m_varSlaveInfo == AMFVariant()) {
        theApp.CallWebService(0, "System", "GetSlaveInfo", AMFVariant(""));
        return;
    }
    ConnectToMediaServer(theApp.m_varSlaveInfo);
}

void MeetingJoin::OnServerListFailed()
{
    MessageBox(&m_dlg, QString::fromLatin1(kServerListFailed), QString(), MB_OK);
    m_dlg.EndMeeting(MeetingEnd::ServerListFailed);
}

void MeetingJoin::OnGetSlaveInfoReply(const AMFVariant& result)
{
    // The server choice needs both earlier replies. A list that comes before them is dropped, not
    // kept for later.
    if (!m_dlg.m_Session.m_bConfigReceived || !m_dlg.m_Session.m_bMeetingPropReceived)
        return;
    ConnectToMediaServer(ChooseServers(result, m_dlg.m_Session.m_nServerIndex));
}

void MeetingJoin::ConnectToMediaServer(const AMFVariant& serverList)
{
    CRtmpClient* client = theApp.GetRtmpClient();
    if (!client)
        return;
    // Kept for a connect again after a busy server's refusal.
    m_lastServerList = serverList;
    // Only these six fields are handed to BuildConnectInfo; the others keep their defaults. If the
    // connect information comes to need another field, it must be copied here as well.
    MeetingConfig config;
    config.m_strEnterPrise = m_dlg.m_Session.m_Config.m_strEnterPrise;
    config.m_bMasterServer = m_dlg.m_Session.m_Config.m_bMasterServer;
    config.m_strMediaServerIP = m_dlg.m_Session.m_Config.m_strMediaServerIP;
    config.m_strMediaServerPort = m_dlg.m_Session.m_Config.m_strMediaServerPort;
    config.m_strSlaveMediaServerPort = m_dlg.m_Session.m_Config.m_strSlaveMediaServerPort;
    config.m_strMediaServerInstName = m_dlg.m_Session.m_Config.m_strMediaServerInstName;
    // Without a local user the parameter is an empty object, so the receiver still gets an object
    // and not an empty value.
    const AMFVariant meetingParam = m_dlg.m_Session.m_pLocalUser ? m_dlg.m_Session.m_pLocalUser->ToMeetingParam() : AMFVariant::MakeObject();
    const AMFVariant info = BuildConnectInfo(config, m_dlg.m_Session.m_Join.m_strMeetingID, serverList, meetingParam);

    const MediaProxy proxy = MediaProxy::FromSettings(theApp.m_nNetType, theApp.m_strProxyIP, theApp.m_strProxyPort,
                                                      theApp.m_strProxyUser, theApp.m_strProxyPwd);
    // The proxy is set before Connect, so that this connection attempt already goes through it.
    if (proxy.InUse())
        client->SetProxy(proxy.kind, proxy.host, proxy.port, proxy.user, proxy.password);
    qCDebug(lcMeetingJoin).noquote() << QString::fromStdString(info.SerializeToJSON());
    // The web session goes along (never into the log): meetingd links this
    // connection to it, so a chair the web service granted can be taken.
    AMFVariant connectInfo = info;
    // An empty token adds no "session" entry at all, so the entry is either absent or filled.
    if (const std::string session = CWebServiceClient::GetInstance()->SessionToken(); !session.empty())
        connectInfo["session"] = session;
    // Connect reports its outcome later, through HandleConnectStatus; until then the bottom bar
    // shows the login text.
    client->Connect(AMFVariant(), connectInfo);
    if (m_dlg.m_Panels.m_pBottomDlg)
        m_dlg.m_Panels.m_pBottomDlg->SetStatusText(g_Caption_MeetingDlg_LoginInfo);
}

void MeetingJoin::HandleConnectStatus(const AMFVariant& status, const std::string& serverAddress)
{
    CRtmpClient* client = theApp.GetRtmpClient();
    // Decide picks the action and the texts; this method only carries them out. Without a client
    // the proxy counts as off.
    const ConnectStatusDecision decision =
        ConnectStatusDecision::Decide(status, serverAddress, client && client->IsProxyEnabled());
    using Action = ConnectStatusDecision::Action;
    switch (decision.action) {
    case Action::Connected:
        qCInfo(lcMeetingJoin) << "connected to" << QString::fromStdString(serverAddress);
        // The heartbeat starts only on a connection that was accepted.
        m_dlg.SetTimer(MeetingTimers::TIMER_HEARTBEAT, MeetingTimers::kHeartbeatMs);
        // The list is asked for once connected, because its reply, good or bad, makes
        // OnWebServiceReply request the whiteboard documents from the media server.
        RequestDocumentList();
        if (!decision.notice.isEmpty())
            m_dlg.ShowLocalNotice(decision.notice);
        return;
    case Action::Rejected:
        // The message box would hold up this status call until it is closed, so it is deferred.
        // The lambda takes a copy of decision, because the local one is gone when it runs.
        m_dlg.Defer([this, decision] {
            MessageBox(&m_dlg, decision.message, decision.title, MB_OK);
            m_dlg.EndMeeting(MeetingEnd::ConnectRefused);
        });
        return;
    case Action::AskNetworkSettings:
        m_dlg.Defer([this, decision] {
            // OK resumes the join at the properties; the configuration already received is kept.
            // From there it passes through the server list to a new connection.
            if (AskNetworkSettings() == IDOK) {
                RequestMeetingProp();
                return;
            }
            MessageBox(&m_dlg, decision.message, decision.title, MB_OK);
            m_dlg.EndMeeting(MeetingEnd::ConnectFailed);
        });
        return;
    case Action::Busy:
        m_dlg.Defer([this, decision] {
            // The count is compared before it is raised, so kBusyRetries new attempts are made,
            // and the next busy answer after them ends the meeting as refused.
            if (m_busyRetries >= ConnectStatusDecision::kBusyRetries) {
                MessageBox(&m_dlg, decision.message, decision.title, MB_OK);
                m_dlg.EndMeeting(MeetingEnd::ConnectRefused);
                return;
            }
            // The pause doubles each time: with a first pause of p ms, the attempts wait p, 2p, 4p
            // and so on. The shift uses the count before it is raised, so the first pause is not
            // doubled.
            const int pauseMs = ConnectStatusDecision::kBusyFirstPauseMs << m_busyRetries;
            ++m_busyRetries;
            qCInfo(lcMeetingJoin) << "the server is busy; connecting again in" << pauseMs << "ms";
            if (m_dlg.m_Panels.m_pBottomDlg)
                m_dlg.m_Panels.m_pBottomDlg->SetStatusText(decision.waiting);
            // The window is the timer's context object: if it is destroyed during the pause, Qt
            // does not run the lambda.
            QTimer::singleShot(pauseMs, &m_dlg, [this] { ConnectToMediaServer(m_lastServerList); });
        });
        return;
    // Both actions are treated alike: the user sees the message and the meeting ends, with no new
    // attempt from here.
    case Action::Failed:
    case Action::Retry:
        m_dlg.Defer([this, decision] {
            MessageBox(&m_dlg, decision.message, decision.title, MB_OK);
            m_dlg.EndMeeting(MeetingEnd::ConnectFailed);
        });
        return;
    }
}

void MeetingJoin::RequestDocumentList()
{
    theApp.CallWebServiceBase2(0, "Meeting", "GetMeetingDocList", AMFVariant(MeetingNumber(m_dlg.m_Session.m_Join.m_strMeetingID)));
}

int MeetingJoin::AskNetworkSettings()
{
    CNetworkSettingDlg dialog;
    // A negative type, the state before any choice, is shown as 0: -1 opens the dialog with 0,
    // while 2 stays 2.
    dialog.m_nNetType = theApp.m_nNetType < 0 ? 0 : theApp.m_nNetType;
    dialog.m_strProxyIP = theApp.m_strProxyIP;
    dialog.m_strProxyPort = theApp.m_strProxyPort;
    dialog.m_strUserName = theApp.m_strProxyUser;
    dialog.m_strPassword = theApp.m_strProxyPwd;
    // The caller gets the dialog's result and goes on with the join only for IDOK.
    return dialog.DoModal();
}

void MeetingJoin::OnWebServiceReply(const AMFVariant& request, const AMFVariant& reply)
{
    const std::string method = request["methodName"].AsString();
    // These two members are set before the dispatch because the failure handlers take no
    // arguments: OnConfigFailed reads the first and OnRequestChairmanFailed the second. The next
    // reply overwrites both.
    m_bReplyAnswered = reply["answered"].AsBool();
    m_replyRefusal = PasswordRefusal::Read(reply);
    DispatchReply<MeetingJoin>(*this, kReplies, method, reply["success"].AsBool(), reply["result"]);
    if (method == "GetMeetingDocList") {
        // The whiteboard's documents come from the media server, also when
        // the web list failed.
        m_dlg.m_Door.RequestWhiteboardDocuments();
        qCDebug(lcMeetingReplies) << "whiteboard documents requested";
    }
}

void MeetingJoin::OnGetConfigReplyRow(const AMFVariant& result)
{
    OnGetConfigReply(result);
    // The properties are requested only now, so the configuration is in place before any step that
    // builds on it.
    RequestMeetingProp();
}

void MeetingJoin::OnGetMeetingPropReplyRow(const AMFVariant& result)
{
    OnGetMeetingPropReply(result);
    // A join error has already been shown and has ended the meeting inside the call above; m_End
    // tells so, and no server is looked for.
    if (m_dlg.m_End != MeetingEnd::JoinError)
        RequestServerList();
}

void MeetingJoin::OnGetMeetingQANewReply(const AMFVariant& result)
{
    if (m_dlg.m_Panels.m_pDataDlg)
        m_dlg.m_Panels.m_pDataDlg->SetQuestionList(result);
}

void MeetingJoin::OnSaveQAReply(const AMFVariant& result)
{
    const AMFVariant& record = result[0u];
    // SaveQ and SaveA share this handler. A record with a question_id other than 0 is an answer to
    // that question; 0 means the record is itself a question.
    if (record["question_id"].AsInt() != 0) {
        if (m_dlg.m_Panels.m_pDataDlg)
            m_dlg.m_Panels.m_pDataDlg->AddAnswer(result[1u], record);
        m_dlg.m_Door.RelayNewAnswer(result);
        return;
    }
    // This value stands in the place of a user id but addresses a group, so it must not be
    // compared with real ids.
    constexpr uint32_t kEverybodyAndMe = 0xFFFFFFFD;
    // With automatic sending on, the question goes out to the group at once; it is not added to
    // the page here, and the chair is not considered.
    if (m_dlg.m_Session.m_bAutoSendQuestion) {
        m_dlg.m_Door.SendQuestionTo(kEverybodyAndMe, record);
        return;
    }
    if (m_dlg.m_Panels.m_pDataDlg)
        m_dlg.m_Panels.m_pDataDlg->AddQuestion(record);
    const uint32_t local = m_dlg.m_Session.LocalUserID();
    // Two different holders are each told, except a missing one (0) and the local user. With
    // chairman 5, control holder 7 and local user 7, only 5 gets the question.
    if (m_dlg.m_Session.m_nChairmanID != m_dlg.m_Session.m_nControlHolderID) {
        if (m_dlg.m_Session.m_nChairmanID != 0 && m_dlg.m_Session.m_nChairmanID != local)
            m_dlg.m_Door.SendQuestionTo(m_dlg.m_Session.m_nChairmanID, record);
        if (m_dlg.m_Session.m_nControlHolderID != 0 && m_dlg.m_Session.m_nControlHolderID != local)
            m_dlg.m_Door.SendQuestionTo(m_dlg.m_Session.m_nControlHolderID, record);
    } else if (m_dlg.m_Session.m_nChairmanID != 0 && m_dlg.m_Session.m_nChairmanID != local) {
        // One user holds both roles and is somebody else: with 5 in both and local user 7, the
        // question goes to the group address. If that user is the local one, or there is none,
        // nothing is sent.
        m_dlg.m_Door.SendQuestionTo(kEverybodyAndMe, record);
    }
}

void MeetingJoin::OnGetFileListReply(const AMFVariant& result)
{
    // A reply that is not an array is taken as no files, and the list stays as it is.
    if (!m_dlg.m_Panels.m_pDataDlg || !result.IsArray())
        return;
    for (size_t i = 0; i < result.MapSize(); ++i)
        m_dlg.m_Panels.m_pDataDlg->AddFileToList(result[static_cast<unsigned>(i)]);
}

void MeetingJoin::OnGetMeetingDocListReply(const AMFVariant& result)
{
    if (!m_dlg.m_Panels.m_pDocListDlg)
        return;
    // The whiteboard page is made before the reply is looked at, so it comes ahead of the
    // documents and is there even when the reply holds none.
    m_dlg.m_Panels.m_pDocListDlg->NewWhiteboardPage();
    if (!result.IsArray())
        return;
    for (size_t i = 0; i < result.MapSize(); ++i)
        m_dlg.m_Panels.m_pDocListDlg->AddDocument(result[static_cast<unsigned>(i)]);
}

void MeetingJoin::OnGetFileListFailed()
{
    // The failure is only logged: the user sees no message, and the file list stays as it is.
    qCDebug(lcMeetingReplies) << "GetFileList failed*****************";
}

void MeetingJoin::OnDocListFailed()
{
    qCDebug(lcMeetingReplies) << "GetMeetingDocList Failed*****************";
}

void MeetingJoin::OnIMUserListFailed()
{
    // The invitation then offers no contacts.
    qCDebug(lcMeetingReplies) << "GetIMUserList failed*****************";
}

void MeetingJoin::OnGetIMUserListReply(const AMFVariant& result)
{
    // The contacts go to the shared participant manager and not to a panel, so they are kept even
    // if no panel exists yet.
    CParticipantManager::GetInstance()->SetIMUserList(result);
}

void MeetingJoin::RequestVoteGrid(int flag)
{
    AMFVariant query = AMFVariant::MakeObject();
    // Here the meeting's id goes out as the text it is stored as, and the fields are named; the
    // calls that use MeetingNumber send a number instead.
    query["MeetingID"] = m_dlg.m_Session.m_Join.m_strMeetingID;
    query["Flag"] = flag;
    theApp.CallWebService(0, "Vote", "GetVoteGridObj", query);
}

void MeetingJoin::OnAddVoteReply(const AMFVariant&)
{
    // The reply's content is not used. The whole grid is fetched again, and OnGetVoteGridObjReply
    // puts it on the page.
    RequestVoteGrid(0);
}

void MeetingJoin::OnAddVoteFailed()
{
    MessageBox(&m_dlg, g_VOTE_Add_Failed, QString(), MB_OK);
}

void MeetingJoin::OnGetVoteGridObjReply(const AMFVariant& result)
{
    if (m_dlg.m_Panels.m_pDataDlg)
        m_dlg.m_Panels.m_pDataDlg->SetVoteGrid(result);
}

void MeetingJoin::OnGetVoteGridFailed()
{
    MessageBox(&m_dlg, g_VOTE_Get_Failed, QString(), MB_OK);
}

void MeetingJoin::OnGetVoteReply(const AMFVariant& result)
{
    if (m_dlg.m_Panels.m_pDataDlg)
        m_dlg.m_Panels.m_pDataDlg->ShowVote(result);
}

void MeetingJoin::OnVoteFailed()
{
    // Shared by GetVote and GetInfoByVoteIDObj, so the text must suit both.
    MessageBox(&m_dlg, g_strVoteGetFailed, QString(), MB_OK);
}

void MeetingJoin::OnUpdateVoteObjReply(const AMFVariant&)
{
    // An update concerns the others too: this window reloads its own grid, and the door announces
    // the change to the meeting.
    RequestVoteGrid(0);
    m_dlg.m_Door.AnnounceVotesChanged();
}

void MeetingJoin::OnUpdateVoteFailed()
{
    MessageBox(&m_dlg, g_strVoteUpdateFailed, QString(), MB_OK);
}

void MeetingJoin::OnGetAppInfoReply(const AMFVariant& result)
{
    if (!result.IsArray())
        return;
    for (size_t i = 0; i < result.MapSize(); ++i) {
        const std::string name = result[static_cast<unsigned>(i)]["appname"].AsString();
        // Names are stored in lower case, so "Paint.EXE" becomes "paint.exe". Code that looks a
        // name up must bring it to lower case first.
        m_dlg.m_Session.m_vecAppNames.push_back(QString::fromStdString(name).toLower());
    }
}

void MeetingJoin::OnGetMeetingRecordReply(const AMFVariant& result)
{
    if (m_dlg.m_Panels.m_pDataDlg)
        m_dlg.m_Panels.m_pDataDlg->SetMeetingRecords(result);
}

void MeetingJoin::OnMeetingRecordFailed()
{
    // The page's Refresh waits for a reply; a failed one frees it again.
    if (m_dlg.m_pMedia)
        m_dlg.m_pMedia->OnRecordListFailed();
}

void MeetingJoin::OnGetUserRelatedInfoReply(const AMFVariant& result)
{
    CParticipantManager::GetInstance()->SetRelatedUsers(result);
}

void MeetingJoin::OnRequestChairmanReply(const AMFVariant& result)
{
    // 1: meetingd granted this session the chair, taken with a self-claim.
    if (result.AsInt() == 1) {
        // The chair is handed to the local user, who is the one that asked for it.
        m_dlg.HandOverChair(m_dlg.m_Session.LocalUserID());
        return;
    }
    MessageBox(&m_dlg, g_CF_applyChairmanFailed_PwdWrong, QString(), MB_OK);
}

void MeetingJoin::OnRequestChairmanFailed()
{
    // A password the server did not check (too many tries, a busy server) is not called wrong.
    const QString refused = m_replyRefusal.Text();
    if (!refused.isEmpty()) {
        MessageBox(&m_dlg, refused, QString(), MB_OK);
        return;
    }
    // Without a refusal text, the failure is treated as a result of 0, which ends in the
    // wrong-password message.
    OnRequestChairmanReply(AMFVariant(0));
}

void MeetingJoin::OnIpLookupReply(const AMFVariant& result)
{
    // This handler is not in the table above and gets the whole reply, so it checks "success"
    // itself. City and provider are joined without a separator: "CityA" and "NetB" give
    // "CityANetB". After a failed lookup the login is still reported, with an empty place.
    std::string location;
    if (result["success"].AsBool())
        location = result["result"]["city"].AsString() + result["result"]["isp"].AsString();
    AMFVariant parameters;
    parameters[0u] = m_dlg.m_Session.LocalUserID();
    parameters[1u] = location;
    theApp.CallWebServiceArray(0, "Meeting", "UpdateLoginInfo", parameters);
}

void MeetingJoin::OnGetInfoByVoteIDObjReply(const AMFVariant& result)
{
    // Unlike the other vote replies, which go to the data page, this one belongs to the vote
    // controller. Without a controller it is dropped.
    if (m_dlg.m_pVote)
        m_dlg.m_pVote->OnGetInfoByVoteIDObjReply(result);
}

int MeetingJoin::MeetingNumber(const std::string& meetingId)
{
    // Leading digits count and the rest is ignored: "1234" gives 1234, "12ab" gives 12, and an
    // empty text gives 0. The number must fit an int, since atoi defines no result beyond that.
    return std::atoi(meetingId.c_str());
}
