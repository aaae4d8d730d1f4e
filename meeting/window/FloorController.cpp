/*
 * Turns changes of speak, control and operate status into audio streams, panel updates and
 * whiteboard calls, and turns the local participant's own clicks into requests or withdrawals at
 * the window's door. The two directions meet only through the session: a Send method asks, and the
 * matching Changed method produces the visible effect when a transition is reported. Status 1 is
 * the one that counts as holding the floor or control here, and 0 means nothing is asked for.
 * Panels and the media client may be absent, so each is tested before use.
 */
#include "FloorController.h"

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
} // namespace

// Only the reference is kept, so the window must outlive this object.
FloorController::FloorController(CMeetingMainDlg& window) : m_window(window) {}

// --- bus items ---

void FloorController::OnStartAppShareItem(AMFVariant& item)
{
    // The configured port is text. atoi yields 0 when the text does not start with a number, so a
    // bad setting reaches the check below as port 0.
    const int port = std::atoi(m_window.m_Session.m_Config.m_strVNCPort.c_str());
    // Both checks must pass. The share controller is asked only after the general rule has
    // accepted the item, and its absence counts as consent.
    if (!IsAcceptableAppShare(item, m_window.m_Session.m_Config.m_strVNCServerIP, port, m_window.m_Session.m_bReplayingBus, m_window.m_Session.m_nControlHolderID, m_window.m_Session.m_nChairmanID) ||
        (m_window.m_pShareController && !m_window.m_pShareController->AcceptsAnnouncement(item))) {
        qCDebug(lcFloor) << "share announcement ignored";
        return;
    }
    OnAppShareAnnounced(item["body"]);
}

void FloorController::OnStartAppShareDeleted(AMFVariant&)
{
    OnAppShareWithdrawn();
}

// --- transitions ---

void FloorController::OnFloorChanged(uint32_t userId, int oldStatus, int newStatus)
{
    // May be null when the id is not found; the playback branch below then treats the user as not
    // being on a telephone.
    CParticipant* user = CParticipantManager::GetInstance()->FindUser(userId);
    const std::string stream = CMeetingMainDlg::GetAudioStreamName(static_cast<int>(userId));
    CRtmpClient* client = theApp.GetRtmpClient();
    // The local user publishes audio where everybody else's is played, both under the stream name
    // built from the user id.
    if (userId == m_window.m_Session.LocalUserID()) {
        if (m_window.m_Panels.m_pTopDlg)
            m_window.m_Panels.m_pTopDlg->SetSpeakState(newStatus);
        // Old and new status are both compared, so only entering or leaving 1 touches the audio: 2
        // to 1 publishes, 1 to 0 unpublishes, and 0 to 2 does neither.
        if (oldStatus != 1 && newStatus == 1) {
            if (client)
                client->PublishAudio(stream, 0);
            // Shown even when there is no media client, since the notice reports the floor and not
            // the stream.
            m_window.ShowLocalNotice(g_MAV_startPublisheAudio);
        } else if (oldStatus == 1 && newStatus != 1) {
            if (client)
                client->UnpublishAudio(stream, 0);
            m_window.ShowLocalNotice(g_MAV_stopPublisheAudio);
        }
    } else if (oldStatus != 1 && newStatus == 1) {
        const bool telephone = user && user->GetRuntimeType() == 3;
        if (client)
            client->PlayAudio(static_cast<int>(userId), stream, std::string(), telephone);
    } else if (oldStatus == 1 && newStatus != 1) {
        if (client)
            client->StopAudio(static_cast<int>(userId), stream);
    }
    if (m_window.m_Panels.m_pUserListDlg)
        m_window.m_Panels.m_pUserListDlg->UpdateUser(userId, 0);
}

void FloorController::OnSpeakerCountChanged(int count)
{
    if (m_window.m_Panels.m_pUserListDlg)
        m_window.m_Panels.m_pUserListDlg->SetSpeakerCount(count);
}

void FloorController::OnControlChanged(uint32_t userId, int oldStatus, int newStatus)
{
    // Refreshed for every user's transition, before the early return below, because
    // OnStartAppShareItem judges share announcements by this id.
    m_window.m_Session.m_nControlHolderID = m_window.m_Session.m_RequestQueues.ControlHolder();
    if (m_window.m_Panels.m_pUserListDlg)
        m_window.m_Panels.m_pUserListDlg->UpdateUser(userId, 0);
    // From here on only the local participant's own control matters: the buttons, sharing, the
    // whiteboard and rights.
    if (userId != m_window.m_Session.LocalUserID())
        return;
    if (m_window.m_Panels.m_pDocListDlg)
        m_window.m_Panels.m_pDocListDlg->SetControlStatus(newStatus);
    if (m_window.m_Panels.m_pTopDlg)
        m_window.m_Panels.m_pTopDlg->SetControlState(newStatus);
    if (m_window.m_Panels.m_pDataDlg)
        m_window.m_Panels.m_pDataDlg->OnControlStatusChanged(newStatus);
    // Losing control ends whatever was shared under it. Application sharing is stopped whether or
    // not a web page was open.
    if (oldStatus == 1 && newStatus != 1) {
        // The shared page closes before the whiteboard hears of the lost right.
        if (m_window.m_Session.m_bSharingWeb) {
            // The withdrawal goes out even without a data panel, so the announcement does not
            // outlast the right to share.
            m_window.m_Door.WithdrawWebPage(m_window.m_Session.LocalUserID());
            if (m_window.m_Panels.m_pDataDlg)
                m_window.m_Panels.m_pDataDlg->CloseSharedWebPage();
            m_window.m_Session.m_bSharingWeb = false;
        }
        if (m_window.m_Panels.m_pDataDlg)
            m_window.m_Panels.m_pDataDlg->StopAppSharing();
    }
    // The comparison is true only when control is gained or lost: 2 to 1 offers the page, 1 to 0
    // takes the offer back, and 0 to 2 leaves it alone.
    if (m_window.m_Panels.m_pDataDlg && theApp.m_bUseShareWeb && (oldStatus == 1) != (newStatus == 1))
        m_window.m_Panels.m_pDataDlg->OfferWebPageToDriver(newStatus == 1);
    if (m_window.m_Panels.m_pDataDlg) {
        // The whiteboard gets the raw status as its single argument, on every local transition and
        // not just on gain or loss.
        AMFVariant arguments;
        arguments[0u] = static_cast<uint32_t>(newStatus);
        m_window.m_Panels.m_pDataDlg->CallWhiteboard("ControlStatusChange", arguments);
    }
    // The local chairman asks for the votes on each change of his own control status, even on
    // losing it; others only when they gain control.
    if (newStatus == 1 || m_window.m_Session.IsLocalChairman()) {
        AMFVariant parameters = AMFVariant::MakeObject();
        parameters["MeetingID"] = m_window.m_Session.m_Join.m_strMeetingID;
        parameters["Flag"] = 0;
        theApp.CallWebService(0, "Vote", "GetVoteGridObj", parameters);
    }
    // Comes last, after the holder id and the sharing state have been brought up to date.
    m_window.m_Rights.ApplyAllRights();
}

// The old status is unused: every transition is passed on as it is, to the list for anyone and to
// the whiteboard for the local user.
void FloorController::OnOperateChanged(uint32_t userId, int, int newStatus)
{
    if (m_window.m_Panels.m_pUserListDlg)
        m_window.m_Panels.m_pUserListDlg->UpdateUser(userId, 0);
    if (userId == m_window.m_Session.LocalUserID() && m_window.m_Panels.m_pDataDlg) {
        AMFVariant arguments;
        arguments[0u] = static_cast<uint32_t>(newStatus);
        m_window.m_Panels.m_pDataDlg->CallWhiteboard("OperateStatusChange", arguments);
    }
}

// --- the local participant's requests and the chairman's commands ---

void FloorController::SendSpeakRequest()
{
    CParticipant* local = m_window.m_Session.m_pLocalUser;
    if (!local || m_window.m_Session.LocalUserID() == 0)
        return;
    const uint32_t id = m_window.m_Session.LocalUserID();
    // Published audio decides the direction. A withdrawal returns here, before DropOldestSpeaker
    // could take somebody else off the floor for nothing.
    if (local->GetPublishedAudio() != 0) {
        m_window.m_Door.WithdrawFloor(id);
        return;
    }
    // The place is freed before the request is sent, so a chairman asking on a full floor has
    // room. For anyone else this call does nothing.
    DropOldestSpeaker();
    m_window.m_Door.RequestFloor(id, m_window.m_Session.IsLocalChairman(), UserSummary(*local));
}

void FloorController::SendControlRequest()
{
    CParticipant* local = m_window.m_Session.m_pLocalUser;
    if (!local || m_window.m_Session.LocalUserID() == 0) {
        qCDebug(lcFloor) << "control request before admission ignored";
        return;
    }
    const uint32_t id = m_window.m_Session.LocalUserID();
    // Any status other than 0 leads to a withdrawal, so a second click while the request is still
    // waiting cancels it.
    if (local->GetControlStatus() == 0) {
        qCDebug(lcFloor) << "control requested by" << id;
        // A chairman first takes control back from the present holder, then asks for it himself.
        // Without a holder, or for an ordinary participant, only the request goes out.
        RevokeControl();
        m_window.m_Door.RequestControl(id, m_window.m_Session.IsLocalChairman(), UserSummary(*local));
    } else {
        qCDebug(lcFloor) << "control withdrawn by" << id << "in state" << local->GetControlStatus();
        m_window.m_Door.WithdrawControl(id);
    }
}

void FloorController::SendOperateRequest()
{
    CParticipant* local = m_window.m_Session.m_pLocalUser;
    if (!local || m_window.m_Session.LocalUserID() == 0)
        return;
    const uint32_t id = m_window.m_Session.LocalUserID();
    if (local->GetOperateStatus() == 0) {
        // Marked as 2 before the request leaves, so another click finds a nonzero status and
        // withdraws instead of asking twice.
        local->SetOperateStatus(2);
        m_window.m_Door.RequestOperate(id, m_window.m_Session.IsLocalChairman(), UserSummary(*local));
    } else {
        m_window.m_Door.WithdrawOperate(id);
    }
}

void FloorController::DropOldestSpeaker()
{
    // Anyone but the chairman is turned away silently, so SendSpeakRequest can call this without
    // checking the role.
    if (!m_window.m_Session.m_pLocalUser || !m_window.m_Session.m_pLocalUser->IsChairman())
        return;
    // Id 0 means that nobody is over the limit. One call drops at most one speaker.
    if (const uint32_t oldest = m_window.m_Session.m_RequestQueues.OldestSpeakerOverLimit())
        m_window.m_Door.DropFromFloor(oldest);
}

void FloorController::RevokeControl()
{
    if (!m_window.m_Session.m_pLocalUser || !m_window.m_Session.m_pLocalUser->IsChairman())
        return;
    // The holder is read from the request queues themselves, not from the session's copy, which is
    // refreshed only in OnControlChanged.
    if (const uint32_t holder = m_window.m_Session.m_RequestQueues.ControlHolder())
        m_window.m_Door.TakeControlBack(holder);
}

// --- the sharing announcement ---

void FloorController::OnAppShareAnnounced(const AMFVariant& body)
{
    // Set even without a data panel, so the session knows of the share although nothing can show
    // it.
    m_window.m_Session.m_bAppShareActive = true;
    if (m_window.m_Panels.m_pDataDlg)
        m_window.m_Panels.m_pDataDlg->StartAppShareViewing(body);
}

void FloorController::OnAppShareWithdrawn()
{
    m_window.m_Session.m_bAppShareActive = false;
    if (m_window.m_Panels.m_pDataDlg)
        m_window.m_Panels.m_pDataDlg->StopAppShareViewing();
}
