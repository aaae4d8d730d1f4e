/*
 * Applies the meeting's synchronised video state to this client and, for commands given here,
 * sends it on through the window's door. Bus items and local commands meet in the same methods:
 * SetSyncVideoMode for the mode, OnSyncWatchVideo for one camera, OnLiveUserChange for the live
 * user. They share the session's mode flags, its watch list and its live user id; comparing with
 * these is how the echo of a local command is recognised. The mode has to be on before a watch
 * takes effect, as OnSyncWatchVideo returns at once without it.
 */
#include "SyncVideoController.h"

#include "CBottomDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "CVideoPanelDlg.h"
#include "LanguageTexts.h"
#include "SyncWatchEntries.h"
#include "VideoCycleController.h"
#include "VideoWatching.h"

// Keeps references only, so the window and both helpers must outlive this object.
SyncVideoController::SyncVideoController(CMeetingMainDlg& window, VideoWatching& watching, VideoCycleController& cycle)
    : m_window(window)
    , m_watching(watching)
    , m_cycle(cycle)
{
}

void SyncVideoController::SetSyncVideoMode(bool mode, bool automatic)
{
    MeetingSession& session = m_window.m_Session;
    // The old flags are read before the session is overwritten; the test for a real change below
    // needs them.
    const bool wasOn = session.m_bSyncVideoMode;
    const bool wasAuto = session.m_bSyncVideoAuto;
    session.m_bSyncVideoMode = mode;
    theApp.m_bSyncVideoMode = mode;
    // In product type 1 the automatic flag stays as the meeting properties left it.
    if (theApp.m_nProductType == 0) {
        session.m_bSyncVideoAuto = automatic;
        theApp.m_bSyncVideoAuto = automatic;
    }
    // Done before the no-change return, so a repeated command still sets the checks right. The
    // values come from the session, because in product type 1 the automatic flag may differ from
    // the argument.
    if (m_window.m_Panels.m_pTopDlg) {
        m_window.m_Panels.m_pTopDlg->SetChairman(session.IsLocalChairman());
        m_window.m_Panels.m_pTopDlg->SetSyncVideoChecks(session.m_bSyncVideoMode, session.m_bSyncVideoAuto);
    }
    // The chairman's own command and the echo of his item are one change:
    // the videos close and the notice shows once.
    if (mode == wasOn && session.m_bSyncVideoAuto == wasAuto)
        return;
    if (mode) {
        if (!wasOn) {
            m_watching.StopSendingOwnCameras();
            m_window.ShowLocalNotice(g_MRC_synchronizeVideo);
            if (m_window.m_Panels.m_pBottomDlg)
                m_window.m_Panels.m_pBottomDlg->SetStatusText(g_MRC_synchronizeVideo);
        }
        // A switch between automatic and manual while the mode is on also gets here: the watch
        // list and the open videos start afresh, but the cameras and the notice are left alone.
        session.m_SyncWatchList.clear();
        m_watching.StopWatchingAll();
        return;
    }
    // Off before and off now, with only the automatic flag changed: there is nothing to end.
    if (!wasOn)
        return;
    m_window.ShowLocalNotice(g_MRC_cancelSynchronizeVideo);
    if (m_window.m_Panels.m_pBottomDlg)
        m_window.m_Panels.m_pBottomDlg->SetStatusText(g_MRC_cancelSynchronizeVideo);
    if (!session.IsLocalChairman())
        m_window.m_Rights.UpdateRotationRight();
    m_cycle.StopVideoCycle();
    m_watching.ClearSyncWatchMarks();
}

// Applies the mode here first and publishes it last. The later steps read the session, not the
// arguments: in product type 1 with the automatic flag set, a command (true, false) leaves true,
// true, so the cycle item stays enabled and true, true goes out.
void SyncVideoController::OnSyncVideoModeCommand(bool mode, bool automatic)
{
    MeetingSession& session = m_window.m_Session;
    SetSyncVideoMode(mode, automatic);
    // Manual mode ends a running cycle and disables its menu item; automatic mode and mode off
    // both enable it again.
    if (session.m_bSyncVideoMode && !session.m_bSyncVideoAuto) {
        m_cycle.StopVideoCycle();
        if (m_window.m_Panels.m_pTopDlg)
            m_window.m_Panels.m_pTopDlg->EnableVideoCycleItem(false);
    } else if (m_window.m_Panels.m_pTopDlg) {
        m_window.m_Panels.m_pTopDlg->EnableVideoCycleItem(true);
    }
    // SetSyncVideoMode has shown the notice.
    m_window.m_Door.SetSyncVideoMode(session.m_bSyncVideoMode, session.m_bSyncVideoAuto);
}

void SyncVideoController::OnSyncVideoModeItem(AMFVariant& item)
{
    MeetingSession& session = m_window.m_Session;
    // Only the chairman rotates through everybody's cameras in this mode.
    if (session.m_bVideoCycle && !session.IsLocalChairman())
        m_cycle.StopVideoCycle();
    // The item's presence means that the mode is on; its body carries just the automatic flag.
    SetSyncVideoMode(true, item["body"].AsBool());
}

void SyncVideoController::OnSyncVideoModeDeleted(AMFVariant&)
{
    // In product type 1 the false for the automatic flag is ignored and the session keeps its own.
    SetSyncVideoMode(false, false);
}

void SyncVideoController::OnSyncWatchVideoItem(AMFVariant& item)
{
    AMFVariant body = item["body"];
    // An audit participant's list lacks the watched user: the item carries him.
    m_window.AddUserFromBus(body["userInfo"]);
    OnSyncWatchVideo(item["associatedUserID"].AsUInt(), true, body["videoID"].AsInt());
    // The chairman's own watch put the entry there already.
    SyncWatchEntries::Keep(m_window.m_Session.m_SyncWatchList, body);
}

void SyncVideoController::OnSyncWatchVideoDeleted(AMFVariant& item)
{
    // The body has the same videoID as the published item, so the deletion closes that one camera
    // and leaves the user's others.
    OnSyncWatchVideo(item["associatedUserID"].AsUInt(), false, item["body"]["videoID"].AsInt());
    SyncWatchEntries::Remove(m_window.m_Session.m_SyncWatchList, item["body"]);
}

void SyncVideoController::OnLiveUserChangeItem(AMFVariant& item)
{
    m_window.AddUserFromBus(item["body"]["userInfo"]);
    OnLiveUserChange(item["associatedUserID"].AsUInt(), item["body"]["videoID"].AsInt(), true);
}

void SyncVideoController::OnMainVideoIdItem(AMFVariant& item)
{
    // While the bus is replayed the own item is applied as well, since no toolbar click has come
    // before it then.
    MeetingSession& session = m_window.m_Session;
    // The chairman's toolbar toggled his own window before publishing: the
    // echo of his item would toggle it back.
    if (!session.m_bReplayingBus && item["senderID"].AsUInt() == session.LocalUserID())
        return;
    if (!session.m_bSyncVideoMode || session.m_nChairmanMode != 1 || !m_window.m_Panels.m_pVideoPanelDlg)
        return;
    m_window.m_Panels.m_pVideoPanelDlg->ToggleMainVideo(item["associatedUserID"].AsInt(), item["body"].AsInt());
}

void SyncVideoController::OnLiveUserChangeDeleted(AMFVariant&)
{
    // User 0 stands for no live user: the previous one loses his live state and nobody follows
    // him.
    OnLiveUserChange(0, 0, true);
}

// Starts or stops watching one camera. The participant may be unknown: watching goes on by id, and
// just the marks and the watcher list are skipped.
void SyncVideoController::OnSyncWatchVideo(unsigned userId, bool watch, int camera)
{
    MeetingSession& session = m_window.m_Session;
    if (!session.m_bSyncVideoMode || camera < 0)
        return;
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    if (theApp.m_nProductType == 1 && participant)
        participant->SetSyncWatched(watch, camera);
    // In automatic mode the own camera goes to all remote users, so they are entered as its
    // watchers before it is published, and cleared before it is unpublished.
    const bool ownAuto = session.m_bSyncVideoAuto && userId == session.LocalUserID() && participant;
    if (watch) {
        m_watching.WatchVideo(userId, camera);
        if (ownAuto)
            participant->SetVideoWatchers(camera, CParticipantManager::GetInstance()->GetRemoteUserIDs());
        m_watching.PublishOwnVideo(userId, camera);
    } else {
        m_watching.UnWatchVideo(userId, camera);
        if (ownAuto)
            participant->ClearVideoWatchers(camera, true);
        m_watching.UnpublishOwnVideo(userId, camera);
    }
}

// Moves the live state from the old user to the new one. With 5 live and 7 chosen, 5 is unmarked
// while m_nLiveUserID still names him, then the id becomes 7 and 7 is marked.
void SyncVideoController::OnLiveUserChange(unsigned userId, int camera, bool follow)
{
    MeetingSession& session = m_window.m_Session;
    // The echo of a change made by ChangeLiveUser ends here, and so does an item that names the
    // same user with another camera.
    if (userId == session.m_nLiveUserID)
        return;
    if (CParticipant* previous = CParticipantManager::GetInstance()->FindUser(session.m_nLiveUserID)) {
        previous->SetLiveUser(false);
        if (!session.m_bFollowVideo)
            previous->SetSyncWatched(false, camera);
        if (m_window.m_Panels.m_pVideoPanelDlg)
            m_window.m_Panels.m_pVideoPanelDlg->SetVideoLiveState(static_cast<int>(session.m_nLiveUserID), camera, session.m_nLiveMeetingState);
    }
    session.m_nLiveUserID = userId;
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    if (!participant)
        return;
    participant->SetLiveUser(true);
    if (follow) {
        // A change from the bus is watched like any synchronised camera. Without follow, the only
        // step is the chairman's own camera: it is published if he has no picture name and
        // SetVideoWatchers returns more than zero.
        OnSyncWatchVideo(userId, true, camera);
    } else if (session.IsLocalChairman() && userId == session.LocalUserID() && participant->GetPictureName().isEmpty()) {
        if (participant->SetVideoWatchers(camera, CParticipantManager::GetInstance()->GetRemoteUserIDs()) > 0)
            m_watching.PublishOwnVideo(userId, camera);
    }
    if (m_window.m_Panels.m_pVideoPanelDlg)
        m_window.m_Panels.m_pVideoPanelDlg->SetVideoLiveState(static_cast<int>(userId), camera, session.m_nLiveMeetingState);
}

void SyncVideoController::OnVideoPanelLiveChange(bool on, int userId, int camera)
{
    if (userId > 0 && camera >= 0)
        ChangeLiveUser(on, static_cast<unsigned>(userId), camera);
}

// Sends the choice of a camera to the meeting. It needs the mode on, a known participant and a
// camera of 0 or more; with a chairman present only he gets through, with chairman id 0 anyone
// does.
void SyncVideoController::ChangeLiveUser(bool on, unsigned userId, int camera)
{
    MeetingSession& session = m_window.m_Session;
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    if (!session.m_bSyncVideoMode || !participant || camera < 0)
        return;
    // Everybody else refuses the items of a participant who is not in the chair.
    if (session.m_nChairmanID != 0 && !session.IsLocalChairman())
        return;
    AMFVariant body = AMFVariant::MakeObject();
    body["userID"] = userId;
    body["videoID"] = static_cast<uint32_t>(camera);
    // The user's details travel with the item, so a receiver whose list lacks him can add him
    // before watching.
    const UserInfo info = participant->ToUserInfo();
    body["userInfo"] = CMeetingApp::MakeUserInfo(&info);
    if (theApp.m_nProductType == 1) {
        // The live product has one live user; choosing him again ends it.
        if (userId == session.m_nLiveUserID) {
            // The local state changes before the door is used. If 7 is live and chosen again, the
            // id is already 0 when the deletion comes back, and OnLiveUserChange returns at its
            // first test.
            OnLiveUserChange(0, 0, false);
            m_window.m_Door.WithdrawLiveUser(userId);
        } else {
            OnLiveUserChange(userId, camera, false);
            m_window.m_Door.AnnounceLiveUser(userId, body);
        }
    } else {
        if (on)
            m_window.m_Door.AnnounceSyncWatch(userId, camera, body, SyncWatchMode::SyncVideo);
        else
            m_window.m_Door.WithdrawSyncWatch(userId, camera, body, SyncWatchMode::SyncVideo);
        // The list is updated at once rather than with the echo, so it matches the command just
        // sent.
        if (on)
            SyncWatchEntries::Keep(session.m_SyncWatchList, body);
        else
            SyncWatchEntries::Remove(session.m_SyncWatchList, body);
    }
    // What follows concerns the local camera; another user's client publishes his own when the
    // item reaches it.
    if (userId != session.LocalUserID())
        return;
    if (on) {
        // With no remote user to enter as a watcher, there is nobody to publish for.
        if (participant->SetVideoWatchers(camera, CParticipantManager::GetInstance()->GetRemoteUserIDs()) > 0)
            m_watching.PublishOwnVideo(userId, camera);
    } else {
        participant->ClearVideoWatchers(camera, true);
        m_watching.UnpublishOwnVideo(userId, camera);
    }
}
