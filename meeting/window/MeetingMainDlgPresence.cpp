// Presence and roster: the server admits the local participant, lists the
// others, and tells of joins, leaves, property changes and camera watchers.

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"

#include "CVideoPanelDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRightsManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CWebServiceClient.h"
#include "ChairBatch.h"
#include "LanguageTexts.h"
#include "MediaWindowBridge.h"
#include "MeetingClock.h"
#include "PresenceMarks.h"

#include <QLoggingCategory>

#include <cstdlib>
#include <limits>

Q_LOGGING_CATEGORY(lcMeetingPresence, "tessaly.meeting.presence")

namespace {

constexpr int DESKTOP_STREAM_INDEX = 10000;

const AMFVariant& Parameter(const AMFVariant& invoke, unsigned index)
{
    return invoke["invoke"]["parameters"][index];
}

int MeetingNumber(const std::string& meetingId)
{
    return std::atoi(meetingId.c_str());
}

} // namespace

std::string CMeetingMainDlg::GetAudioStreamName(int userId)
{
    return "liveA" + std::to_string(userId);
}

std::string CMeetingMainDlg::GetVideoStreamName(int userId, int cameraIndex)
{
    return "liveV" + std::to_string(userId) + "-" + std::to_string(cameraIndex);
}

void CMeetingMainDlg::OnEnablePresence(AMFVariant& invoke)
{
    qCDebug(lcMeetingPresence) << "ClientFunc_EnablePresence-begin";
    const AMFVariant& presence = Parameter(invoke, 1);
    CParticipantManager* table = CParticipantManager::GetInstance();
    CParticipant* local = table->GetLocalUser();
    const uint32_t id = presence["m_MeetBuddyID"].AsUInt();
    if (!local || id == 0) {
        // Shown after the hand-over: the client's thread keeps delivering.
        Defer([this] { MessageBox(this, QStringLiteral("can't get localuser info"), QStringLiteral("error"), MB_OK); });
        return;
    }
    if (!ApplyServerTime(presence["m_CurrentTS"].AsUInt()))
        return;
    if (m_pTopDlg)
        m_pTopDlg->EnableTools(true);
    if (m_pBottomDlg)
        m_pBottomDlg->SetStatusText(g_Caption_MeetingDlg_LoginResult);
    local = table->SetLocalUserID(id);
    m_pLocalUser = local;
    PresenceMarks::Apply(presence, theApp);
    if (m_pUserListDlg)
        m_pUserListDlg->AddUserRow(local, true);
    qCInfo(lcMeetingPresence).noquote() << "admitted as" << id;
    if (IsLocalUserAudit() && m_pTopDlg)
        m_pTopDlg->EnableTools(false);
    CRightsManager::GetInstance()->RemoveByProductType(theApp.m_nProductType);
    ApplyAllRights();
    if (m_pTopDlg)
        m_pTopDlg->ApplyProductType();

    const int meeting = MeetingNumber(m_strMeetingID);
    if (theApp.m_bUseQA)
        theApp.CallWebService(0, "Meeting", "GetMeetingQANew", AMFVariant(meeting));
    if (theApp.m_nProductType == 1)
        theApp.CallWebService(0, "Record", "GetMeetingRecord", AMFVariant(meeting));
    if (theApp.m_bFromIM)
        theApp.CallWebService(0, "User", "GetIMUserList", AMFVariant(meeting));
    if (theApp.m_bUseFileTransfer)
        theApp.CallWebServiceBase2(0, "Meeting", "GetFileList", AMFVariant(meeting));
    if (theApp.m_bUseVote) {
        AMFVariant query = AMFVariant::MakeObject();
        query["MeetingID"] = meeting;
        query["Flag"] = 1;
        theApp.CallWebService(0, "Vote", "GetVoteGridObj", query);
    }
    CRtmpClient* client = theApp.GetRtmpClient();
    if (theApp.m_bUseWhiteboard) {
        AMFVariant init;
        init[0u] = m_strMeetingID;
        init[1u] = id;
        init[2u] = m_strLocalNickName.toStdString();
        init[3u] = theApp.m_strDocConvertServerAddr;
        init[4u] = theApp.m_bUseBkMusic;
        init[5u] = CMeetingApp::GetLocaleName().toStdString();
        if (m_pDataDlg)
            m_pDataDlg->CallWhiteboard("InitWB", init);
        if (client) {
            AMFVariant parameters;
            parameters[0u] = AMFVariant();
            parameters[1u] = id;
            client->Call("ServerFunc_WBRequestSharps", parameters);
        }
    }
    if (client) {
        // Ended streams come back as WM_VIDEO_WND_REFRESH through this window.
        if (!m_pMediaWindow)
            m_pMediaWindow = new MediaWindowBridge(nullptr, this, client, this);
        client->InitMedia(theApp.m_bMultiStream, theApp.m_bUseAudio, theApp.m_bUseVideo, m_nVideoCodecType == 1,
                          m_pMediaWindow, m_nAudioMode, 1);
    }
    RefreshAfterPresence();
    ApplySavedAVSettings();
    PublishLocalDevices();
    // The location lookup is meetingd's own, beside the web service.
    CWebServiceClient::GetInstance()->PostGetJson(m_strWebBase + "/iplookup");
    qCDebug(lcMeetingPresence) << "ClientFunc_EnablePresence-end";
}

bool CMeetingMainDlg::ApplyServerTime(uint32_t serverTime)
{
    const MeetingClock::State clock = MeetingClock::FromServerTime(m_nTimeBegin, m_nTimeEnd, serverTime);
    m_nTimeBegin = clock.timeBegin;
    m_nTimeEnd = clock.timeEnd;
    m_nMeetingClock = clock.meetingClock;
    if (!theApp.m_bFromIM && MeetingClock::IsOver(clock)) {
        KillTimer(TIMER_MEETING_CLOCK);
        if (CRtmpClient* client = theApp.GetRtmpClient())
            client->Disconnect();
        hide();
        Defer([this] {
            MessageBox(this, g_MRC_meetingTimeOut, QString(), MB_OK);
            EndMeeting(MeetingEnd::Left);
        });
        return false;
    }
    // The clock's tick comes with the window's other timers.
    SetTimer(TIMER_MEETING_CLOCK, 1000);
    return true;
}

void CMeetingMainDlg::OnUserInList(AMFVariant& invoke)
{
    const AMFVariant list = Parameter(invoke, 1);
    if (!list.IsArray())
        return;
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    const uint32_t account = local ? local->GetBuddyID() : 0;
    for (size_t i = 0; i < list.MapSize(); ++i) {
        const AMFVariant entry = list[static_cast<unsigned>(i)];
        const uint32_t entryAccount = entry["m_BuddyID"].AsUInt();
        if (entryAccount != 0 && entryAccount == account) {
            // The same account logged in a second time: the earlier connection goes.
            theApp.CallClientFunc("ClientFunc_ChairmanKickOut", entry["m_MeetBuddyID"].AsUInt(), AMFVariant(2));
            continue;
        }
        AddParticipant(entry);
    }
    // Alone in a meeting with the automatic chair: the chair mode (and, in
    // product type 0, the layout) is published for everybody who comes later.
    if (theApp.m_bAutoChairman && m_pUserListDlg && m_pUserListDlg->GetRowCount() == 1) {
        // Taking the chair mode locally comes with the chairmanship.
        m_Door.PublishBatch(ChairmanModeBatch(theApp.m_nProductType, m_nLayoutMode));
    }
}

void CMeetingMainDlg::OnUserIn(AMFVariant& invoke)
{
    AddParticipant(Parameter(invoke, 1));
}

void CMeetingMainDlg::AddParticipant(AMFVariant participant)
{
    qCDebug(lcMeetingPresence).noquote() << QString::fromStdString(participant.SerializeToJSON());
    if (!participant["m_EnablePresence"].AsBool())
        return;
    const uint32_t id = participant["m_MeetBuddyID"].AsUInt();
    // Id 0 is the local record's before the server names it; no peer has it.
    if (id == 0 || id == LocalUserID())
        return;
    CParticipant* record = CParticipantManager::GetInstance()->AddUser(std::make_unique<CParticipant>(participant), false);
    if (!record)
        return;
    if (m_pUserListDlg)
        m_pUserListDlg->AddUserRow(record, true);
    qCInfo(lcMeetingPresence).noquote() << "joined:" << id << record->GetNickName();
    participant["id"] = id;
    ApplyClientProperty(participant);
    // The holder of the control right tells its whiteboard of the newcomer.
    if (m_nControlHolderID != 0 && m_nControlHolderID == LocalUserID() && m_pDataDlg) {
        AMFVariant arguments;
        arguments[0u] = id;
        m_pDataDlg->CallWhiteboard("OnUserIn", arguments);
    }
}

void CMeetingMainDlg::OnClientProperty(AMFVariant& invoke)
{
    ApplyClientProperty(Parameter(invoke, 1));
}

void CMeetingMainDlg::ApplyClientProperty(const AMFVariant& properties)
{
    const uint32_t id = properties["id"].AsUInt();
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(id);
    if (!participant)
        return;
    if (properties.HasKey("m_AudioStatus"))
        participant->SetAudioStatus(properties["m_AudioStatus"].AsInt());
    if (properties.HasKey("m_VideoStatus")) {
        participant->SetVideoStatus(properties["m_VideoStatus"].AsInt(), 0);
        CheckCameraZeroWindow(participant);
    }
    if (properties.HasKey("m_AllowVideoControl"))
        participant->SetAllowVideoControl(properties["m_AllowVideoControl"].AsBool());
    if (properties.HasKey("m_CamList") && theApp.m_bMultiStream) {
        if (m_pUserListDlg)
            m_pUserListDlg->AddCameraRows(participant, properties["m_CamList"]);
        participant->SetCamList(properties["m_CamList"]);
    }
    if (properties.HasKey("m_Orientation")) {
        participant->SetOrientation(properties["m_Orientation"].AsInt());
        const uint32_t kind = participant->GetRuntimeType();
        if ((kind == 1 || kind == 2) && participant->GetVideoStatus(0) == 2) {
            if (CRtmpClient* client = theApp.GetRtmpClient())
                client->SetVideoOrientation(static_cast<int>(id), 0, participant->GetOrientation());
        }
    }
    if (properties.HasKey("m_NickName"))
        participant->SetNickName(QString::fromStdString(properties["m_NickName"].AsString()));
    if (m_pUserListDlg)
        m_pUserListDlg->UpdateUser(id, 0);
}

void CMeetingMainDlg::OnUserOut(AMFVariant& invoke)
{
    const uint32_t id = Parameter(invoke, 1).AsUInt();
    CParticipantManager* table = CParticipantManager::GetInstance();
    CParticipant* leaver = table->FindUser(id);
    if (!leaver || leaver->IsLocal())
        return;
    CRtmpClient* client = theApp.GetRtmpClient();
    const int cameras = leaver->GetCamList().MapSize() > 0 ? static_cast<int>(leaver->GetCamList().MapSize()) : 1;
    if (client) {
        for (int i = 0; i < cameras; ++i)
            client->StopVideo(static_cast<int>(id), GetVideoStreamName(static_cast<int>(id), i), i);
    }
    // A still picture has no stream whose end would take its tile away.
    if (!leaver->GetPictureName().isEmpty() && m_pVideoPanelDlg)
        m_pVideoPanelDlg->RemoveVideo(id, 0);
    if (client)
        client->StopAudio(static_cast<int>(id), GetAudioStreamName(static_cast<int>(id)));
    // The leaver's requests go as if deleted; a leaving chairman empties the chair.
    m_RequestQueues.OnParticipantLeft(id);
    if (id == m_nChairmanID)
        OnChairmanChange(0);
    if (m_pUserListDlg)
        m_pUserListDlg->RemoveUserRows(id);
    qCInfo(lcMeetingPresence).noquote() << "left:" << id << leaver->GetNickName();
    table->RemoveUser(id);
    // The leaver leaves every watcher list of the local cameras.
    CParticipant* local = table->GetLocalUser();
    if (!local || !client)
        return;
    for (int camera : local->RemoveWatcherEverywhere(id)) {
        if (camera == 0 && local->GetCameraCount() == 0 && m_nLiveUserID == LocalUserID() && LocalUserID() != 0)
            continue; // the live user's camera stays on air
        client->UnpublishVideo(GetVideoStreamName(static_cast<int>(LocalUserID()), camera), camera);
    }
}

void CMeetingMainDlg::OnWatchBuddyVideo(AMFVariant& invoke)
{
    const uint32_t watcher = Parameter(invoke, 1).AsUInt();
    const int camera = Parameter(invoke, 2).AsInt();
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    if (!local || watcher == 0 || camera < 0)
        return;
    // A repeated watch from the same participant counts once.
    if (local->AddVideoWatcher(camera, watcher) == 1) {
        if (CRtmpClient* client = theApp.GetRtmpClient())
            client->PublishVideo(GetVideoStreamName(static_cast<int>(LocalUserID()), camera), camera, 0);
    }
}

void CMeetingMainDlg::OnUnWatchBuddyVideo(AMFVariant& invoke)
{
    const uint32_t watcher = Parameter(invoke, 1).AsUInt();
    const int camera = Parameter(invoke, 2).AsInt();
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    if (!local || camera < 0)
        return;
    if (local->RemoveVideoWatcher(camera, watcher) == 0) {
        if (CRtmpClient* client = theApp.GetRtmpClient())
            client->UnpublishVideo(GetVideoStreamName(static_cast<int>(LocalUserID()), camera), camera);
    }
}

void CMeetingMainDlg::AddUserFromBus(AMFVariant user)
{
    if (m_nAddressRole != 2)
        return;
    const uint32_t id = user["m_MeetBuddyID"].AsUInt();
    if (id == 0 || CParticipantManager::GetInstance()->FindUser(id))
        return;
    user["m_EnablePresence"] = true;
    AddParticipant(user);
}
