// Presence and roster: the server admits the local participant, lists the
// others, and tells of joins, leaves, property changes and camera watchers.

#include "CBottomDlg.h"
#include "EditNameRule.h"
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
#include "InvokeEffects.h"
#include "InvokeParameter.h"
#include "LanguageTexts.h"
#include "MediaWindowBridge.h"
#include "MeetingClock.h"
#include "PresenceMarks.h"
#include "QuestionController.h"

#include <QLoggingCategory>

#include <cstdlib>
#include <limits>

// Server invokes become participant records, list rows and media streams here, with the arguments
// read from index 1 on. Admission comes first: OnEnablePresence checks the meeting's time, fixes
// the local id, and only then starts rights, queries, whiteboard and media. Joins and later
// property changes both pass through ApplyClientProperty. An own camera is published when its
// watcher count reaches 1 and unpublished when it falls to 0, so the counts on the participant
// record decide what is sent.
Q_LOGGING_CATEGORY(lcMeetingPresence, "tessaly.meeting.presence")

std::string CMeetingMainDlg::GetAudioStreamName(int userId)
{
    // Audio has one stream per participant, so no index is needed: user 7 gives "liveA7".
    return "liveA" + std::to_string(userId);
}

std::string CMeetingMainDlg::GetVideoStreamName(int userId, int cameraIndex)
{
    // The dash keeps id and camera apart: user 1 with camera 12 is "liveV1-12", user 11 with
    // camera 2 is "liveV11-2". Publishing, unpublishing and stopping must all take the name from
    // here, or a stream could not be found again.
    return "liveV" + std::to_string(userId) + "-" + std::to_string(cameraIndex);
}

// Runs once the server has admitted this client. The steps depend on their order: time check,
// local id, rights, web queries, whiteboard, media, devices. A missing local record or an id of 0
// ends it before anything is changed.
void InvokeEffects::OnEnablePresence(D& window, AMFVariant& invoke)
{
    qCDebug(lcMeetingPresence) << "ClientFunc_EnablePresence-begin";
    const AMFVariant& presence = InvokeParameter(invoke, 1);
    CParticipantManager* table = CParticipantManager::GetInstance();
    CParticipant* local = table->GetLocalUser();
    const uint32_t id = presence["m_MeetBuddyID"].AsUInt();
    if (!local || id == 0) {
        // Shown after the hand-over: the client's thread keeps delivering.
        window.Defer([&window] { MessageBox(&window, QStringLiteral("can't get localuser info"), QStringLiteral("error"), MB_OK); });
        return;
    }
    // For a meeting that is over, ApplyServerTime has already hidden the window and deferred the
    // end, so none of the steps below may start.
    if (!ApplyServerTime(window, presence["m_CurrentTS"].AsUInt()))
        return;
    if (window.m_Panels.m_pTopDlg)
        window.m_Panels.m_pTopDlg->EnableTools(true);
    if (window.m_Panels.m_pBottomDlg)
        window.m_Panels.m_pBottomDlg->SetStatusText(g_Caption_MeetingDlg_LoginResult);
    // The record is taken again from the call that sets the id, and the session's pointer follows
    // at once, because the questions page, the list row and the rights below come after it.
    local = table->SetLocalUserID(id);
    window.m_Session.m_pLocalUser = local;
    // The questions page took the meeting's properties before the local id
    // was known; its "mine" filter and its answers need the id.
    if (window.m_pQuestions)
        window.m_pQuestions->OnMeetingProperties();
    PresenceMarks::Apply(presence, theApp);
    if (window.m_Panels.m_pUserListDlg)
        window.m_Panels.m_pUserListDlg->AddUserRow(local, true);
    qCInfo(lcMeetingPresence).noquote() << "admitted as" << id;
    // The tools were switched on above for everybody; for a listener they go off again here.
    if (window.IsLocalUserAudit()) {
        if (window.m_Panels.m_pTopDlg)
            window.m_Panels.m_pTopDlg->EnableTools(false);
        if (window.m_Panels.m_pDataDlg)
            window.m_Panels.m_pDataDlg->ApplyVoteFeature();
    }
    // A listener shares no files.
    if (window.IsLocalUserAudit() && window.m_Panels.m_pDataDlg)
        window.m_Panels.m_pDataDlg->EnableFileUpload(false);
    // ApplyAllRights only reads the table, so the removal has to come first; the other way round
    // the windows would show answers from before it.
    CRightsManager::GetInstance()->RemoveByProductType(theApp.m_nProductType);
    window.m_Rights.ApplyAllRights();
    if (window.m_Panels.m_pTopDlg)
        window.m_Panels.m_pTopDlg->ApplyProductType();

    // Each query below depends on its own feature switch or product type. The replies come back
    // later and are matched by method name alone, so a new query here also needs a row in the
    // reply table.
    const int meeting = MeetingJoin::MeetingNumber(window.m_Session.m_Join.m_strMeetingID);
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
        // The whiteboard reads these by position, 0 to 5, so the order is part of the call. The
        // shapes are requested only after InitWB has been called.
        AMFVariant init;
        init[0u] = window.m_Session.m_Join.m_strMeetingID;
        init[1u] = id;
        init[2u] = window.m_Session.m_strLocalNickName.toStdString();
        init[3u] = theApp.m_strDocConvertServerAddr;
        init[4u] = theApp.m_bUseBkMusic;
        init[5u] = CMeetingApp::GetLocaleName().toStdString();
        if (window.m_Panels.m_pDataDlg)
            window.m_Panels.m_pDataDlg->CallWhiteboard("InitWB", init);
        if (client)
            window.m_Door.RequestWhiteboardShapes(id);
    }
    if (client) {
        // Ended streams come back as WM_VIDEO_WND_REFRESH through this window.
        client->InitMedia(theApp.m_bMultiStream, theApp.m_bUseAudio, theApp.m_bUseVideo, window.m_Session.m_Join.m_nVideoCodecType == 1,
                          window.m_Video.MediaWindowFor(client), window.m_Session.m_Join.m_nAudioMode, 1);
    }
    window.RefreshAfterPresence();
    window.m_Video.m_Devices.ApplySavedAVSettings();
    window.m_Video.m_Devices.PublishLocalDevices();
    // The location lookup is meetingd's own, beside the web service.
    CWebServiceClient::GetInstance()->PostGetJson(window.m_Session.m_strWebBase + "/iplookup");
    qCDebug(lcMeetingPresence) << "ClientFunc_EnablePresence-end";
}

// Takes the begin, the end and the running clock from the server's time and stores them in the
// session. Returns false when the meeting is over, and the caller must then stop; otherwise it
// starts the one-second tick and returns true.
bool InvokeEffects::ApplyServerTime(D& window, uint32_t serverTime)
{
    const MeetingClock::State clock = MeetingClock::FromServerTime(window.m_Session.m_Join.m_nTimeBegin, window.m_Session.m_Join.m_nTimeEnd, serverTime);
    window.m_Session.m_Join.m_nTimeBegin = clock.timeBegin;
    window.m_Session.m_Join.m_nTimeEnd = clock.timeEnd;
    window.m_Session.m_nMeetingClock = clock.meetingClock;
    // Someone who came from IM is let in even after the end time, and the clock then starts as
    // usual.
    if (!theApp.m_bFromIM && MeetingClock::IsOver(clock)) {
        window.KillTimer(MeetingTimers::TIMER_MEETING_CLOCK);
        if (CRtmpClient* client = theApp.GetRtmpClient())
            client->Disconnect();
        window.hide();
        // The box is deferred so that this returns at once and the admission stops; EndMeeting
        // runs only after the box has returned.
        window.Defer([&window] {
            MessageBox(&window, g_MRC_meetingTimeOut, QString(), MB_OK);
            window.EndMeeting(MeetingEnd::Left);
        });
        return false;
    }
    // The clock's tick comes with the window's other timers.
    window.SetTimer(MeetingTimers::TIMER_MEETING_CLOCK, 1000);
    return true;
}

// Adds the listed participants to the session. An entry with the local participant's own account
// is kicked out and not added, so it gets no record from this list.
void InvokeEffects::OnUserInList(D& window, AMFVariant& invoke)
{
    const AMFVariant list = InvokeParameter(invoke, 1);
    if (!list.IsArray())
        return;
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    const uint32_t account = local ? local->GetBuddyID() : 0;
    for (size_t i = 0; i < list.MapSize(); ++i) {
        const AMFVariant entry = list[static_cast<unsigned>(i)];
        const uint32_t entryAccount = entry["m_BuddyID"].AsUInt();
        // The test for 0 matters: without a local record the account is 0, and entries without an
        // account would match it and be kicked.
        if (entryAccount != 0 && entryAccount == account) {
            // The same account logged in a second time: the earlier connection goes.
            window.m_Door.KickOut(entry["m_MeetBuddyID"].AsUInt(), 2);
            continue;
        }
        window.m_Session.AddParticipant(entry);
    }
    // Alone in a meeting with the automatic chair: the chair mode (and, in
    // product type 0, the layout) is published for everybody who comes later.
    if (theApp.m_bAutoChairman && window.m_Panels.m_pUserListDlg && window.m_Panels.m_pUserListDlg->GetRowCount() == 1) {
        // The local participant's row was added at admission, so a count of 1 after the loop means
        // that nobody else is in the list. The own window takes the mode before it is published.
        window.SetChairmanMode(1);
        window.m_Door.SetChairmanMode(true, theApp.m_nProductType, window.m_Session.m_nLayoutMode);
    }
}

// Works only in address role 2. AddUserFromBus skips ids that are already known, so a list that
// comes twice adds nobody twice.
void InvokeEffects::OnRemoteGetUserList(D& window, AMFVariant& invoke)
{
    if (window.m_Session.m_nAddressRole != 2)
        return;
    const AMFVariant users = InvokeParameter(invoke, 1);
    for (size_t i = 0; i < users.MapSize(); ++i)
        window.AddUserFromBus(users[static_cast<unsigned>(i)]);
}

void CMeetingMainDlg::OnParticipantJoined(CParticipant& record, AMFVariant& participant)
{
    if (m_Panels.m_pUserListDlg)
        m_Panels.m_pUserListDlg->AddUserRow(&record, true);
    // The row is added before this call because the properties end in an update of that row and
    // may add camera rows to it.
    InvokeEffects::ApplyClientProperty(*this, participant);
    // The holder of the control right tells its whiteboard of the newcomer.
    const uint32_t holder = m_Session.m_nControlHolderID;
    // The test for 0 keeps a missing holder from matching a local id that is not set yet.
    if (holder != 0 && holder == m_Session.LocalUserID() && m_Panels.m_pDataDlg) {
        AMFVariant arguments;
        arguments[0u] = record.GetMeetBuddyID();
        m_Panels.m_pDataDlg->CallWhiteboard("OnUserIn", arguments);
    }
    // Own cameras everybody watches in synchronised mode: the newcomer
    // watches them too (a rejoining participant would see a black tile).
    const uint32_t local = m_Session.LocalUserID();
    CParticipant* own = local != 0 ? CParticipantManager::GetInstance()->FindUser(local) : nullptr;
    // The list can name other participants' cameras too; only the own ones can be published from
    // here.
    for (const AMFVariant& entry : m_Session.m_SyncWatchList) {
        if (!own || entry["userID"].AsUInt() != local)
            continue;
        const int camera = entry["videoID"].AsInt();
        // Only the first watcher starts the stream. If three already watch the camera, the
        // newcomer makes four and nothing is published again.
        if (own->AddVideoWatcher(camera, record.GetMeetBuddyID()) == 1)
            m_Video.PublishOwnVideo(local, camera);
    }
}

void InvokeEffects::OnClientProperty(D& window, AMFVariant& invoke)
{
    ApplyClientProperty(window, InvokeParameter(invoke, 1));
}

// The map may be partial: a key that is absent leaves its field as it was, and an unknown id is
// ignored. The video status is applied before the orientation, so a message with both is judged by
// the new status.
void InvokeEffects::ApplyClientProperty(D& window, const AMFVariant& properties)
{
    const uint32_t id = properties["id"].AsUInt();
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(id);
    if (!participant)
        return;
    if (properties.HasKey("m_AudioStatus"))
        participant->SetAudioStatus(properties["m_AudioStatus"].AsInt());
    if (properties.HasKey("m_VideoStatus")) {
        participant->SetVideoStatus(properties["m_VideoStatus"].AsInt(), 0);
        window.m_Video.CheckCameraZeroWindow(participant);
    }
    if (properties.HasKey("m_AllowVideoControl"))
        participant->SetAllowVideoControl(properties["m_AllowVideoControl"].AsBool());
    // Without multi-stream the camera list is ignored: no camera rows are added and the record
    // keeps the list it had.
    if (properties.HasKey("m_CamList") && theApp.m_bMultiStream) {
        if (window.m_Panels.m_pUserListDlg)
            window.m_Panels.m_pUserListDlg->AddCameraRows(participant, properties["m_CamList"]);
        participant->SetCamList(properties["m_CamList"]);
    }
    if (properties.HasKey("m_Orientation")) {
        participant->SetOrientation(properties["m_Orientation"].AsInt());
        const uint32_t kind = participant->GetRuntimeType();
        // The record keeps the orientation in any case; the client is told only for runtime types
        // 1 and 2 while camera 0 has status 2. A later stream status can still pass the stored
        // value on.
        if ((kind == 1 || kind == 2) && participant->GetVideoStatus(0) == 2) {
            if (CRtmpClient* client = theApp.GetRtmpClient())
                client->SetVideoOrientation(static_cast<int>(id), 0, participant->GetOrientation());
        }
    }
    if (properties.HasKey("m_NickName"))
        participant->SetNickName(EditNameRule::CleanName(QString::fromStdString(properties["m_NickName"].AsString())));
    // Comes last so that the row shows the fields just set, the nickname included.
    if (window.m_Panels.m_pUserListDlg)
        window.m_Panels.m_pUserListDlg->UpdateUser(id, 0);
}

// Needs the leaver's record for the picture name and the camera list, so it has to run while the
// record still exists; OnParticipantLeft works from the id alone.
void CMeetingMainDlg::OnParticipantLeaving(const CParticipant& leaver)
{
    // A still picture has no stream whose end would take its tile away.
    if (!leaver.GetPictureName().isEmpty() && m_Panels.m_pVideoPanelDlg)
        m_Panels.m_pVideoPanelDlg->RemoveVideo(leaver.GetMeetBuddyID(), 0);
    CRtmpClient* client = theApp.GetRtmpClient();
    if (!client)
        return;
    const int id = static_cast<int>(leaver.GetMeetBuddyID());
    // A participant without a camera list still counts as having camera 0. A list of three stops
    // indexes 0, 1 and 2; an empty one stops index 0.
    const int cameras = leaver.GetCamList().MapSize() > 0 ? static_cast<int>(leaver.GetCamList().MapSize()) : 1;
    for (int i = 0; i < cameras; ++i)
        client->StopVideo(id, GetVideoStreamName(id, i), i);
    client->StopAudio(id, GetAudioStreamName(id));
}

void CMeetingMainDlg::OnParticipantLeft(uint32_t userId)
{
    if (m_Panels.m_pUserListDlg)
        m_Panels.m_pUserListDlg->RemoveUserRows(userId);
    // A sharer who leaves ends the watching of its share.
    if (m_Panels.m_pDataDlg && userId == m_Panels.m_pDataDlg->GetAppShareHostId())
        m_Floor.OnAppShareWithdrawn();
    // A leaving sharer's web page closes with him.
    if (m_Panels.m_pDataDlg && userId != 0 && m_Panels.m_pDataDlg->GetWebPageSharerId() == userId)
        m_Panels.m_pDataDlg->CloseSharedWebPage();
}

// Name and index must be those the camera was published with, so the name is built from the local
// id again.
void CMeetingMainDlg::OnOwnCameraUnwatched(int camera)
{
    if (CRtmpClient* client = theApp.GetRtmpClient())
        client->UnpublishVideo(GetVideoStreamName(static_cast<int>(m_Session.LocalUserID()), camera), camera);
}

// Parameter 1 is the watcher, parameter 2 the camera. If participants 5 and 8 start watching
// camera 0, the counts are 1 and 2, and only the first publishes it.
void InvokeEffects::OnWatchBuddyVideo(D& window, AMFVariant& invoke)
{
    const uint32_t watcher = InvokeParameter(invoke, 1).AsUInt();
    const int camera = InvokeParameter(invoke, 2).AsInt();
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    if (!local || watcher == 0 || camera < 0)
        return;
    // A repeated watch from the same participant counts once.
    if (local->AddVideoWatcher(camera, watcher) == 1) {
        if (CRtmpClient* client = theApp.GetRtmpClient())
            client->PublishVideo(D::GetVideoStreamName(static_cast<int>(window.m_Session.LocalUserID()), camera), camera, 0);
    }
}

// The reverse of OnWatchBuddyVideo: with 5 and 8 watching, the stream stays when 5 stops (count 1)
// and is unpublished when 8 stops (count 0).
void InvokeEffects::OnUnWatchBuddyVideo(D& window, AMFVariant& invoke)
{
    const uint32_t watcher = InvokeParameter(invoke, 1).AsUInt();
    const int camera = InvokeParameter(invoke, 2).AsInt();
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    if (!local || camera < 0)
        return;
    if (local->RemoveVideoWatcher(camera, watcher) == 0) {
        if (CRtmpClient* client = theApp.GetRtmpClient())
            client->UnpublishVideo(D::GetVideoStreamName(static_cast<int>(window.m_Session.LocalUserID()), camera), camera);
    }
}

void CMeetingMainDlg::AddUserFromBus(const AMFVariant& record)
{
    if (m_Session.m_nAddressRole != 2)
        return;
    const uint32_t id = record["m_MeetBuddyID"].AsUInt();
    if (id == 0 || CParticipantManager::GetInstance()->FindUser(id))
        return;
    // The record is const, so the presence mark goes on a local variable, which is then added like
    // an entry of the server's list.
    AMFVariant user = record;
    user["m_EnablePresence"] = true;
    m_Session.AddParticipant(user);
}
