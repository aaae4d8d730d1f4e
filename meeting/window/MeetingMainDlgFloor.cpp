// Floor, control and operate requests: the bus items in, the request
// machines' transitions out to media, bars, lists and the whiteboard, and the
// sharing announcement.

#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "ShareController.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "ChairBatch.h"
#include "LanguageTexts.h"
#include "RequestItemRules.h"

#include <QLoggingCategory>

#include <cstdlib>

namespace {
Q_LOGGING_CATEGORY(lcFloor, "tessaly.floor")

CParticipant* FindUser(uint32_t id)
{
    return CParticipantManager::GetInstance()->FindUser(id);
}
} // namespace

// --- bus items ---

void CMeetingMainDlg::OnStartAppShareItem(AMFVariant& item)
{
    // atoi gives 0 for a port setting that is empty or not a number, so the check below then runs
    // with port 0.
    const int port = std::atoi(m_Session.m_Config.m_strVNCPort.c_str());
    // Two gates in order: the shared rule weighs the item against the configured server, the
    // replay state, the control holder and the chairman, and only an item that passes is put to
    // the share controller. Without a controller the first gate decides alone.
    if (!IsAcceptableAppShare(item, m_Session.m_Config.m_strVNCServerIP, port, m_Session.m_bReplayingBus, m_Session.m_nControlHolderID, m_Session.m_nChairmanID) ||
        (m_pShareController && !m_pShareController->AcceptsAnnouncement(item))) {
        qCDebug(lcFloor) << "share announcement ignored";
        return;
    }
    OnAppShareAnnounced(item["body"]);
}

void CMeetingMainDlg::OnStartAppShareDeleted(AMFVariant&)
{
    // The deleted item is not examined: any deletion that arrives here ends the viewing and clears
    // the session's sharing flag.
    OnAppShareWithdrawn();
}

// --- the machines' operations under the window's names ---

void CMeetingMainDlg::GrantSpeak(unsigned userID, int status)
{
    m_Session.m_RequestQueues.GrantSpeak(userID, status);
}

void CMeetingMainDlg::OnRequestControl(unsigned userID, int status)
{
    m_Session.m_RequestQueues.OnRequestControl(userID, status);
}

void CMeetingMainDlg::OnRequestOperate(unsigned userID, int status)
{
    m_Session.m_RequestQueues.OnRequestOperate(userID, status);
}

void CMeetingMainDlg::ProcessSpeakQueue()
{
    m_Session.m_RequestQueues.ProcessSpeakQueue();
}

void CMeetingMainDlg::ProcessControlQueue()
{
    m_Session.m_RequestQueues.ProcessControlQueue();
}

void CMeetingMainDlg::ProcessOperateQueue()
{
    m_Session.m_RequestQueues.ProcessOperateQueue();
}

// --- transitions ---

void CMeetingMainDlg::OnFloorChanged(uint32_t userId, int oldStatus, int newStatus)
{
    // May be null. The participant is needed only for the telephone flag, so audio is still
    // stopped for an id the manager no longer knows.
    CParticipant* user = FindUser(userId);
    const std::string stream = GetAudioStreamName(static_cast<int>(userId));
    CRtmpClient* client = theApp.GetRtmpClient();
    // The local participant's own stream is published, anyone else's is played. In both branches
    // only crossing status 1 touches the audio: 2 to 1 starts it, 1 to 0 stops it, and 0 to 2
    // changes nothing but the bar and the list.
    if (userId == m_Session.LocalUserID()) {
        if (m_pTopDlg)
            m_pTopDlg->SetSpeakState(newStatus);
        if (oldStatus != 1 && newStatus == 1) {
            if (client)
                client->PublishAudio(stream, 0);
            ShowLocalNotice(g_MAV_startPublisheAudio);
        } else if (oldStatus == 1 && newStatus != 1) {
            if (client)
                client->UnpublishAudio(stream, 0);
            ShowLocalNotice(g_MAV_stopPublisheAudio);
        }
    } else if (oldStatus != 1 && newStatus == 1) {
        // Runtime type 3 marks a telephone participant for the player; an unknown participant
        // counts as not being one.
        const bool telephone = user && user->GetRuntimeType() == 3;
        if (client)
            client->PlayAudio(static_cast<int>(userId), stream, std::string(), telephone);
    } else if (oldStatus == 1 && newStatus != 1) {
        if (client)
            client->StopAudio(static_cast<int>(userId), stream);
    }
    if (m_pUserListDlg)
        m_pUserListDlg->UpdateUser(userId, 0);
}

void CMeetingMainDlg::OnSpeakerCountChanged(int count)
{
    if (m_pUserListDlg)
        m_pUserListDlg->SetSpeakerCount(count);
}

// Every change refreshes the holder and the list row; the rest runs only for the local
// participant. Status 1 is holding control, and several steps below depend on whether that state
// was entered or left.
void CMeetingMainDlg::OnControlChanged(uint32_t userId, int oldStatus, int newStatus)
{
    // Read back from the queues rather than taken from userId, because the change may be a loss or
    // a mere request. It stands before the early return so that remote changes update it too:
    // OnStartAppShareItem judges announcements by this id.
    m_Session.m_nControlHolderID = m_Session.m_RequestQueues.ControlHolder();
    if (m_pUserListDlg)
        m_pUserListDlg->UpdateUser(userId, 0);
    if (userId != m_Session.LocalUserID())
        return;
    if (m_pDocListDlg)
        m_pDocListDlg->SetControlStatus(newStatus);
    if (m_pTopDlg)
        m_pTopDlg->SetControlState(newStatus);
    if (m_pDataDlg)
        m_pDataDlg->OnControlStatusChanged(newStatus);
    // Only a real loss of control gets here. Going from 2 to 0 never held the right, so it leaves
    // any sharing alone.
    if (oldStatus == 1 && newStatus != 1) {
        // The shared page closes before the whiteboard hears of the lost right.
        if (m_Session.m_bSharingWeb) {
            // Deleted under the local participant's own id. The flag cleared below keeps a later
            // loss of control from deleting it again.
            m_Door.Delete({"ShareIE", 0, m_Session.LocalUserID(), AMFVariant(0), "", ""});
            if (m_pDataDlg)
                m_pDataDlg->CloseSharedWebPage();
            m_Session.m_bSharingWeb = false;
        }
        // Not tied to the web page flag: application sharing is stopped on every loss of control.
        if (m_pDataDlg)
            m_pDataDlg->StopAppSharing();
    }
    // Comparing the two tests detects a crossing of status 1 in either direction: 0 to 1 offers
    // the page, 1 to 2 takes the offer back, 0 to 2 does neither.
    if (m_pDataDlg && theApp.m_bUseShareWeb && (oldStatus == 1) != (newStatus == 1))
        m_pDataDlg->OfferWebPageToDriver(newStatus == 1);
    // Unlike the web page offer, the whiteboard hears of each local change, with the raw status as
    // its first positional argument.
    if (m_pDataDlg) {
        AMFVariant arguments;
        arguments[0u] = static_cast<uint32_t>(newStatus);
        m_pDataDlg->CallWhiteboard("ControlStatusChange", arguments);
    }
    // The chairman fetches the vote grid on any change of their own control status, other
    // participants only when they gain control.
    if (newStatus == 1 || m_Session.IsLocalChairman()) {
        AMFVariant parameters = AMFVariant::MakeObject();
        parameters["MeetingID"] = m_Session.m_Join.m_strMeetingID;
        parameters["Flag"] = 0;
        theApp.CallWebService(0, "Vote", "GetVoteGridObj", parameters);
    }
    // Kept last, so that the rights are worked out after the holder id and the web sharing flag
    // have their new values.
    m_Rights.ApplyAllRights();
}

void CMeetingMainDlg::OnOperateChanged(uint32_t userId, int, int newStatus)
{
    if (m_pUserListDlg)
        m_pUserListDlg->UpdateUser(userId, 0);
    // Changes of other participants stop at their list row; the whiteboard is told only of the
    // local status.
    if (userId == m_Session.LocalUserID() && m_pDataDlg) {
        AMFVariant arguments;
        arguments[0u] = static_cast<uint32_t>(newStatus);
        m_pDataDlg->CallWhiteboard("OperateStatusChange", arguments);
    }
}

// --- the local participant's requests and the chairman's commands ---

void CMeetingMainDlg::SendSpeakRequest()
{
    CParticipant* local = m_Session.m_pLocalUser;
    // Id 0 counts as not having an identity yet, and no request may go out under it.
    if (!local || m_Session.LocalUserID() == 0)
        return;
    const uint32_t id = m_Session.LocalUserID();
    // The published audio makes this a toggle: while it is non-zero the call gives the floor back,
    // otherwise it asks for it.
    if (local->GetPublishedAudio() != 0) {
        m_Door.WithdrawFloor(id);
        return;
    }
    // Room is made before the request goes out. For anyone but the chairman this call does
    // nothing.
    DropOldestSpeaker();
    m_Door.RequestFloor(id, m_Session.IsLocalChairman(), UserSummary(*local));
}

void CMeetingMainDlg::SendControlRequest()
{
    CParticipant* local = m_Session.m_pLocalUser;
    if (!local || m_Session.LocalUserID() == 0)
        return;
    const uint32_t id = m_Session.LocalUserID();
    // A toggle on the control status: 0 sends a request, any other value withdraws the pending or
    // granted one.
    if (local->GetControlStatus() == 0) {
        // For a chairman the present holder is released first, so that the request that follows
        // does not meet an occupied control. Other participants' requests leave the holder alone.
        RevokeControl();
        // The last argument goes with the kind of record: false with a request body, true with the
        // bare value that ends a request. RevokeControl and SendOperateRequest keep the same
        // pairing.
        SendBusRecord(RequestRecord("RequestControl", id, RequestBody(true, m_Session.IsLocalChairman(), UserSummary(*local))),
                      false);
    } else {
        SendBusRecord(RequestRecord("RequestControl", id, AMFVariant(false)), true);
    }
}

void CMeetingMainDlg::SendOperateRequest()
{
    CParticipant* local = m_Session.m_pLocalUser;
    if (!local || m_Session.LocalUserID() == 0)
        return;
    const uint32_t id = m_Session.LocalUserID();
    if (local->GetOperateStatus() == 0) {
        // The status leaves 0 before the record is sent, so a second call made before an answer
        // comes takes the other branch and withdraws instead of asking twice.
        local->SetOperateStatus(2);
        SendBusRecord(RequestRecord("RequestOperate", id, RequestBody(true, m_Session.IsLocalChairman(), UserSummary(*local))),
                      false);
    } else {
        SendBusRecord(RequestRecord("RequestOperate", id, AMFVariant(false)), true);
    }
}

void CMeetingMainDlg::DropOldestSpeaker()
{
    if (!m_Session.m_pLocalUser || !m_Session.m_pLocalUser->IsChairman())
        return;
    // An id of 0 means that nobody has to go, and nothing is sent.
    if (const uint32_t oldest = m_Session.m_RequestQueues.OldestSpeakerOverLimit())
        m_Door.DropFromFloor(oldest);
}

void CMeetingMainDlg::RevokeControl()
{
    if (!m_Session.m_pLocalUser || !m_Session.m_pLocalUser->IsChairman())
        return;
    // The record carries the holder's id, not the chairman's: with participant 7 in control, it is
    // 7's request that is ended. A holder of 0 means control is free and there is nothing to
    // revoke.
    if (const uint32_t holder = m_Session.m_RequestQueues.ControlHolder())
        SendBusRecord(RequestRecord("RequestControl", holder, AMFVariant(0)), true);
}

// --- the sharing announcement ---

void CMeetingMainDlg::OnAppShareAnnounced(const AMFVariant& body)
{
    // Set before the panel is looked at, so the session knows of the sharing even while no data
    // panel exists.
    m_Session.m_bAppShareActive = true;
    if (m_pDataDlg)
        m_pDataDlg->StartAppShareViewing(body);
}

void CMeetingMainDlg::ToggleAppShare(bool start)
{
    if (m_pShareController)
        m_pShareController->ToggleAppShare(start);
}

void CMeetingMainDlg::OnAppShareWithdrawn()
{
    m_Session.m_bAppShareActive = false;
    if (m_pDataDlg)
        m_pDataDlg->StopAppShareViewing();
}
