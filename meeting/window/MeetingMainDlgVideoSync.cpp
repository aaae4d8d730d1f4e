// Meeting-wide choice of cameras: the chairman's synchronised video mode and
// its "SyncWatchVideo" items, the live user, and the video cycle.

#include "CBottomDlg.h"
#include "CListItemData.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CMyListCtrl.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVideoDlg.h"
#include "CVideoPanelDlg.h"
#include "CVidoeCycleDlg.h"
#include "LanguageTexts.h"
#include "LiveMeetingRules.h"
#include "VideoCycleWalk.h"

#include <algorithm>
#include <utility>

// Where the next cycle step continues; kept across stops and restarts.
int g_nVideoCyclePos = 0;

namespace {

// Null for an id the manager does not hold; each caller below tests for it.
CParticipant* FindUser(unsigned userId)
{
    return CParticipantManager::GetInstance()->FindUser(userId);
}

} // namespace

// The new flags are stored first, then compared with the old ones. Off to on withdraws the own
// cameras, shows the notice and closes the windows; on to off shows the other notice, stops the
// cycle and takes the sync marks off.
void CMeetingMainDlg::SetSyncVideoMode(bool mode, bool automatic)
{
    // Read before the flags are overwritten: the test for a real change below needs the old
    // values.
    const bool wasOn = m_Session.m_bSyncVideoMode;
    const bool wasAuto = m_Session.m_bSyncVideoAuto;
    m_Session.m_bSyncVideoMode = mode;
    theApp.m_bSyncVideoMode = mode;
    // In product type 1 the automatic flag stays as the meeting properties left it.
    if (theApp.m_nProductType == 0) {
        // In the other product types the flag keeps its value, so there only the mode itself can
        // count as a change.
        m_Session.m_bSyncVideoAuto = automatic;
        theApp.m_bSyncVideoAuto = automatic;
    }
    if (m_pTopDlg) {
        m_pTopDlg->SetChairman(m_Session.IsLocalChairman());
        m_pTopDlg->SetSyncVideoChecks(m_Session.m_bSyncVideoMode, m_Session.m_bSyncVideoAuto);
    }
    // The chairman's own command and the echo of his item are one change:
    // the videos close and the notice shows once.
    if (mode == wasOn && m_Session.m_bSyncVideoAuto == wasAuto)
        return;
    // Also reached when the mode was on already and only the automatic flag changed. The own
    // cameras and the notice are then skipped, but the watch list and the windows are still reset.
    if (mode) {
        if (!wasOn) {
            CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
            CRtmpClient* client = theApp.GetRtmpClient();
            for (int camera : OwnCameras()) {
                if (local)
                    local->ClearVideoWatchers(camera, true);
                // The stream name is built from the local user's id, so without an id there is
                // nothing to withdraw.
                if (client && m_Session.LocalUserID() != 0)
                    client->UnpublishVideo(GetVideoStreamName(static_cast<int>(m_Session.LocalUserID()), camera), camera);
            }
            ShowLocalNotice(g_MRC_synchronizeVideo);
            if (m_pBottomDlg)
                m_pBottomDlg->SetStatusText(g_MRC_synchronizeVideo);
        }
        // Entries of the earlier state go; the watch items that follow fill the list again through
        // KeepSyncWatchEntry.
        m_Session.m_SyncWatchList.clear();
        StopWatchingAll();
        return;
    }
    // Off before and off now: only the automatic flag differed, and there is nothing to undo.
    if (!wasOn)
        return;
    ShowLocalNotice(g_MRC_cancelSynchronizeVideo);
    if (m_pBottomDlg)
        m_pBottomDlg->SetStatusText(g_MRC_cancelSynchronizeVideo);
    if (!m_Session.IsLocalChairman())
        m_Rights.UpdateRotationRight();
    StopVideoCycle();
    // Only the participants' marks are taken off here, and only where one is set. The list is
    // emptied when the mode next comes on.
    for (const AMFVariant& entry : m_Session.m_SyncWatchList) {
        CParticipant* participant = FindUser(entry["userID"].AsUInt());
        const int camera = entry["videoID"].AsInt();
        if (participant && participant->IsSyncWatched(camera))
            participant->SetSyncWatched(false, camera);
    }
}

// The item's existence means the mode is on; its body carries the automatic flag.
void CMeetingMainDlg::OnSyncVideoModeItem(AMFVariant& item)
{
    // Only the chairman rotates through everybody's cameras in this mode.
    if (m_Session.m_bVideoCycle && !m_Session.IsLocalChairman())
        StopVideoCycle();
    SetSyncVideoMode(true, item["body"].AsBool());
}

void CMeetingMainDlg::OnSyncVideoModeDeleted(AMFVariant&)
{
    SetSyncVideoMode(false, false);
}

// The user is added before the watch starts, because OnSyncWatchVideo looks him up by id.
void CMeetingMainDlg::OnSyncWatchVideoItem(AMFVariant& item)
{
    AMFVariant body = item["body"];
    // An audit participant's list lacks the watched user: the item carries him.
    AddUserFromBus(body["userInfo"]);
    OnSyncWatchVideo(item["associatedUserID"].AsUInt(), true, body["videoID"].AsInt());
    // The chairman's own watch put the entry there already.
    KeepSyncWatchEntry(body);
}

void CMeetingMainDlg::OnSyncWatchVideoDeleted(AMFVariant& item)
{
    OnSyncWatchVideo(item["associatedUserID"].AsUInt(), false, item["body"]["videoID"].AsInt());
    RemoveSyncWatchEntry(item["body"]);
}

// Passes follow as true, so a live user announced on the bus is also watched here. ChangeLiveUser
// passes false for the local choice.
void CMeetingMainDlg::OnLiveUserChangeItem(AMFVariant& item)
{
    AddUserFromBus(item["body"]["userInfo"]);
    OnLiveUserChange(item["associatedUserID"].AsUInt(), item["body"]["videoID"].AsInt(), true);
}

// While the bus is replayed the own item is applied as well, since no toolbar click went before
// it.
void CMeetingMainDlg::OnMainVideoIdItem(AMFVariant& item)
{
    // The chairman's toolbar toggled his own window before publishing: the
    // echo of his item would toggle it back.
    if (!m_Session.m_bReplayingBus && item["senderID"].AsUInt() == m_Session.LocalUserID())
        return;
    if (!m_Session.m_bSyncVideoMode || m_Session.m_nChairmanMode != 1 || !m_pVideoPanelDlg)
        return;
    m_pVideoPanelDlg->ToggleMainVideo(item["associatedUserID"].AsInt(), item["body"].AsInt());
}

// User 0 stands for nobody: the previous live user loses his mark and no new one is looked for.
void CMeetingMainDlg::OnLiveUserChangeDeleted(AMFVariant&)
{
    OnLiveUserChange(0, 0, true);
}

// Applies one watch or unwatch in synchronised mode. The watcher list is updated before the own
// video is published or withdrawn. An unknown user gets no marks, yet the watch call is still made
// with his id.
void CMeetingMainDlg::OnSyncWatchVideo(unsigned userId, bool watch, int camera)
{
    if (!m_Session.m_bSyncVideoMode || camera < 0)
        return;
    CParticipant* participant = FindUser(userId);
    if (theApp.m_nProductType == 1 && participant)
        participant->SetSyncWatched(watch, camera);
    // With the automatic flag on, the local user's camera counts every remote user as a watcher,
    // without waiting for single requests.
    const bool ownAuto = m_Session.m_bSyncVideoAuto && userId == m_Session.LocalUserID() && participant;
    if (watch) {
        WatchVideo(userId, camera);
        if (ownAuto)
            participant->SetVideoWatchers(camera, CParticipantManager::GetInstance()->GetRemoteUserIDs());
        PublishOwnVideo(userId, camera);
    } else {
        UnWatchVideo(userId, camera);
        if (ownAuto)
            participant->ClearVideoWatchers(camera, true);
        UnpublishOwnVideo(userId, camera);
    }
}

// Moves the live mark from one user to the next. With 5 live and 7 coming in, 5 loses the mark,
// the session's id becomes 7, and 7 gets the mark. The user who is live already changes nothing,
// which also stops the echo of an own item.
void CMeetingMainDlg::OnLiveUserChange(unsigned userId, int camera, bool follow)
{
    if (userId == m_Session.m_nLiveUserID)
        return;
    if (CParticipant* previous = FindUser(m_Session.m_nLiveUserID)) {
        previous->SetLiveUser(false);
        if (!m_Session.m_bFollowVideo)
            previous->SetSyncWatched(false, camera);
        if (m_pVideoPanelDlg)
            m_pVideoPanelDlg->SetVideoLiveState(static_cast<int>(m_Session.m_nLiveUserID), camera, m_Session.m_nLiveMeetingState);
    }
    // Kept even if the user is not in the table, and 0 is stored the same way; only the marks and
    // the video need a participant.
    m_Session.m_nLiveUserID = userId;
    CParticipant* participant = FindUser(userId);
    if (!participant)
        return;
    participant->SetLiveUser(true);
    if (follow) {
        OnSyncWatchVideo(userId, true, camera);
    } else if (m_Session.IsLocalChairman() && userId == m_Session.LocalUserID() && participant->GetPictureName().isEmpty()) {
        // Published only if SetVideoWatchers returns more than 0. A local user who shows a picture
        // is left out of this branch.
        if (participant->SetVideoWatchers(camera, CParticipantManager::GetInstance()->GetRemoteUserIDs()) > 0)
            PublishOwnVideo(userId, camera);
    }
    if (m_pVideoPanelDlg)
        m_pVideoPanelDlg->SetVideoLiveState(static_cast<int>(userId), camera, m_Session.m_nLiveMeetingState);
}

void CMeetingMainDlg::OnVideoPanelLiveChange(bool on, int userId, int camera)
{
    // Tested before the cast, which would turn a user id of -1 into 4294967295.
    if (userId > 0 && camera >= 0)
        ChangeLiveUser(on, static_cast<unsigned>(userId), camera);
}

// Carries out the choice of a camera and announces it. It needs synchronised mode, a known user
// and, as soon as somebody holds the chair, the local user in it.
void CMeetingMainDlg::ChangeLiveUser(bool on, unsigned userId, int camera)
{
    CParticipant* participant = FindUser(userId);
    if (!m_Session.m_bSyncVideoMode || !participant || camera < 0)
        return;
    // Everybody else refuses the items of a participant who is not in the chair.
    if (m_Session.m_nChairmanID != 0 && !m_Session.IsLocalChairman())
        return;
    // Has the fields the item handlers above read back: videoID for the camera and userInfo for
    // lists that lack the user.
    AMFVariant body = AMFVariant::MakeObject();
    body["userID"] = userId;
    body["videoID"] = static_cast<uint32_t>(camera);
    const UserInfo info = participant->ToUserInfo();
    body["userInfo"] = CMeetingApp::MakeUserInfo(&info);
    if (theApp.m_nProductType == 1) {
        // The live product has one live user; choosing him again ends it.
        if (userId == m_Session.m_nLiveUserID) {
            OnLiveUserChange(0, 0, false);
            m_Door.WithdrawLiveUser(userId);
        } else {
            // Changed here before it is announced: when the item comes back, OnLiveUserChange
            // finds the same id and returns, so the chairman does not start a watch through
            // follow.
            OnLiveUserChange(userId, camera, false);
            m_Door.AnnounceLiveUser(userId, body);
        }
    } else {
        // The same id names the item when it is announced and when it is withdrawn, so both calls
        // must build it from the same user and camera.
        const std::string id = LiveMeetingRules::SyncWatchVideoId(userId, camera);
        if (on)
            m_Door.AnnounceSyncWatch(userId, body, id, "SyncVideoMode");
        else
            m_Door.WithdrawSyncWatch(userId, body, id, "SyncVideoMode");
        if (on)
            KeepSyncWatchEntry(body);
        else
            RemoveSyncWatchEntry(body);
    }
    // What follows concerns the sending side, and only the owner of a camera can publish it.
    if (userId != m_Session.LocalUserID())
        return;
    if (on) {
        if (participant->SetVideoWatchers(camera, CParticipantManager::GetInstance()->GetRemoteUserIDs()) > 0)
            PublishOwnVideo(userId, camera);
    } else {
        participant->ClearVideoWatchers(camera, true);
        UnpublishOwnVideo(userId, camera);
    }
}

// --- stopping ---

void CMeetingMainDlg::StopWatchingAll()
{
    // Without the panel there are no windows to walk, so no stream is stopped and no owner is
    // told.
    if (!m_pVideoPanelDlg)
        return;
    // Taken first: removing a window must not disturb the walk.
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < m_pVideoPanelDlg->GetVideoCount(); ++i) {
        if (const CVideoDlg* window = m_pVideoPanelDlg->GetVideoAt(i)) {
            int userId = 0;
            int camera = 0;
            window->GetVideo(&userId, &camera);
            pairs.emplace_back(userId, camera);
        }
    }
    CRtmpClient* client = theApp.GetRtmpClient();
    for (const auto& [userId, camera] : pairs) {
        const auto id = static_cast<unsigned>(userId);
        CParticipant* participant = FindUser(id);
        const bool own = id == m_Session.LocalUserID();
        if (participant)
            participant->SetVideoStatus(1, camera);
        // Tested before the own case, so a local user with a picture comes here too. Only the
        // window goes: neither the client nor the owner is told anything. His cameras other than 0
        // take the branches below.
        if (participant && !participant->GetPictureName().isEmpty() && camera == 0) {
            m_pVideoPanelDlg->RemoveVideo(userId, camera);
        } else if (own) {
            if (client)
                client->StopLocalPreview(userId, camera);
            m_pVideoPanelDlg->RemoveVideo(userId, camera);
        } else {
            if (client)
                client->StopVideo(userId, GetVideoStreamName(userId, camera), camera);
            // The owner stops publishing once nobody watches: tell him.
            if (participant)
                m_Door.TellOwnerUnwatched(id, static_cast<uint32_t>(camera));
        }
        if (participant && m_pUserListDlg)
            m_pUserListDlg->UpdateUser(id, camera);
    }
}

// With false only the watching ends and the own cameras stay published for the others. The cycle
// passes true, since it picks the cameras afresh at each step.
void CMeetingMainDlg::StopAllVideos(bool unpublishOwn)
{
    StopWatchingAll();
    if (!unpublishOwn)
        return;
    for (int camera : OwnCameras())
        UnpublishOwnVideo(m_Session.LocalUserID(), camera);
}

// --- the video cycle ---

void CMeetingMainDlg::StartVideoCycle(bool stop)
{
    if (stop) {
        StopVideoCycle();
        return;
    }
    // Starting values for the chooser, which may change them through its references. The dialog
    // brings its own and replaces all three.
    int count = 1;
    int interval = 10;
    bool includeSelf = false;
    // If a chooser is set it takes the place of the dialog; false from it cancels the start just
    // as leaving the dialog without OK does.
    if (m_chooseVideoCycle) {
        if (!m_chooseVideoCycle(count, interval, includeSelf))
            return;
    } else {
        CVidoeCycleDlg dialog(this);
        if (dialog.DoModal() != IDOK)
            return;
        count = dialog.m_nWindowCount;
        interval = dialog.m_nInterval;
        includeSelf = dialog.m_bIncludeSelf;
    }
    BeginVideoCycle(count, interval, includeSelf);
}

void CMeetingMainDlg::BeginVideoCycle(int count, int intervalSeconds, bool includeSelf)
{
    if (m_pTopDlg)
        m_pTopDlg->SetVideoCycleShownRunning(true);
    // Must be set before the first step, whose loop opens no window while the flag is off.
    m_Session.m_bVideoCycle = true;
    m_Session.m_bCycleIncludeSelf = includeSelf;
    m_Session.m_nCycleCount = std::max(0, count);
    // The first cameras open at once; the timer brings only the later steps.
    VideoCycleStep();
    // Held between one second and one day: 0 becomes 1000 ms, and 100000 s becomes 86400 s, or
    // 86400000 ms. The upper bound also keeps the product within an int, which 2147484 s would
    // exceed.
    SetTimer(TIMER_VIDEO_CYCLE, std::clamp(intervalSeconds, 1, 24 * 3600) * 1000);
}

// One step: note the user list's rows, close everything, let VideoCycleWalk choose from the saved
// position, then open its choice. Without a user list the walk gets no rows.
void CMeetingMainDlg::VideoCycleStep()
{
    std::vector<CycleRow> rows;
    CMyListCtrl* list = m_pUserListDlg ? m_pUserListDlg->List() : nullptr;
    const int count = list ? list->rowCount() : 0;
    // Collected before StopAllVideos, which sets the video status of the watched participants and
    // would change what the walk sees.
    for (int i = 0; i < count; ++i) {
        CycleRow row;
        const CListItemData* data = list->GetItemData(i);
        // Rows that are not participants stay in as empty entries, so an index in rows matches the
        // row of the list.
        row.hasData = data != nullptr && data->kind == CListItemData::kParticipantRow;
        if (row.hasData) {
            row.userId = data->userId;
            row.camera = data->cameraIndex;
            // The table is fresher than the row's copy.
            const CParticipant* participant = FindUser(data->userId);
            row.cameraStatus = participant ? participant->GetVideoStatus(data->cameraIndex) : data->videoStatus;
            row.role = participant ? participant->GetUserType() : data->userType;
            row.isLocal = data->userId == m_Session.LocalUserID();
        }
        rows.push_back(row);
    }
    StopAllVideos(true);
    if (m_Session.m_bSyncVideoMode)
        m_Door.RelaySyncCycle();
    const CycleStep step = VideoCycleWalk::Step(rows, g_nVideoCyclePos, m_Session.m_nCycleCount, m_Session.m_bCycleIncludeSelf);
    // Saved before the windows open, so the position has moved on even if the loop below breaks
    // off.
    g_nVideoCyclePos = step.nextPos;
    for (const CycleStep::Pair& pair : step.open) {
        // Tested before each window: once the cycle has been switched off, the remaining pairs
        // stay closed.
        if (!m_Session.m_bVideoCycle)
            break;
        WatchVideo(pair.userId, pair.camera);
    }
}
