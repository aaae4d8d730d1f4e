/*
 * Opens and closes cameras by pair of user and camera index, keeping the participant's record, the
 * user list, the video panel, the media client and the server in step. In the record, status 2
 * marks a pair as watched and 1 as closed. WatchVideo and UnWatchVideo collect facts, get a plan
 * from WatchSourcePlan and carry it out. A remote stream's tile goes later, in OnVideoWndRefresh,
 * so the status has to change before the stream is stopped. A participant's picture takes the
 * place of his camera 0 in the same tile.
 */
#include "VideoWatching.h"

#include "CHttpTransfer.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CUserListDlg.h"
#include "CVideoDlg.h"
#include "CVideoPanelDlg.h"
#include "LanguageTexts.h"
#include "MediaWindowBridge.h"
#include "MessageBox.h"
#include "PictureDownloadPath.h"
#include "ShellFolders.h"
#include "SyncWatchEntries.h"
#include "WatchRequestGate.h"

#include <QDir>
#include <QLoggingCategory>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcMeetingVideo, "tessaly.meeting.video")

VideoWatching::VideoWatching(CMeetingMainDlg& window)
    : m_window(window)
{
}

MediaWindowBridge* VideoWatching::MediaWindowFor(CRtmpClient* client)
{
    // The client counts only on the first call; later calls return the same bridge, whatever
    // client they pass.
    if (!m_pMediaWindow)
        m_pMediaWindow = new MediaWindowBridge(nullptr, &m_window, client, &m_window);
    return m_pMediaWindow;
}

std::vector<int> VideoWatching::OwnCameras() const
{
    std::vector<int> cameras;
    const CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    const int count = local ? local->GetCameraCount() : 0;
    for (int i = 0; i < count; ++i)
        cameras.push_back(i);
    // The result is never empty: a local record with 3 cameras gives 0, 1, 2, and a missing record
    // or a count of 0 gives just 0. Callers can therefore loop over it without a special case.
    if (cameras.empty())
        cameras.push_back(0);
    return cameras;
}

void VideoWatching::PublishOwnVideo(unsigned userId, int camera)
{
    // Callers may pass any user, since other people's cameras are ignored here. The test for 0 is
    // needed because a local id of 0 would otherwise match a user id of 0.
    if (userId == 0 || userId != m_window.m_Session.LocalUserID() || camera < 0)
        return;
    if (CRtmpClient* client = theApp.GetRtmpClient())
        client->PublishVideo(CMeetingMainDlg::GetVideoStreamName(static_cast<int>(userId), camera), camera, 0);
}

void VideoWatching::UnpublishOwnVideo(unsigned userId, int camera)
{
    if (userId == 0 || userId != m_window.m_Session.LocalUserID() || camera < 0)
        return;
    const CParticipant* local = CParticipantManager::GetInstance()->FindUser(userId);
    // One remaining watcher keeps the camera published. A caller that wants it stopped for
    // everybody has to clear the watchers first, as UnWatchVideo does.
    if (!local || local->GetVideoWatcherCount(camera) != 0)
        return;
    if (CRtmpClient* client = theApp.GetRtmpClient())
        client->UnpublishVideo(CMeetingMainDlg::GetVideoStreamName(static_cast<int>(userId), camera), camera);
}

void VideoWatching::CheckCameraZeroWindow(CParticipant* participant)
{
    if (!participant || !m_window.m_Panels.m_pVideoPanelDlg)
        return;
    const unsigned id = participant->GetMeetBuddyID();
    if (m_window.m_Panels.m_pVideoPanelDlg->FindVideo(static_cast<int>(id), 0) && participant->GetVideoStatus(0) != 1)
        UnWatchVideo(id, participant->GetVideoID());
}

void VideoWatching::OnVideoWndRefresh(unsigned userId, int camera)
{
    if (!m_window.m_Panels.m_pVideoPanelDlg)
        return;
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    const int id = static_cast<int>(userId);
    CVideoDlg* window = m_window.m_Panels.m_pVideoPanelDlg->FindVideo(id, camera);
    // A watched pair whose owner has a picture keeps its tile. ApplyUserPicture stops the stream
    // itself while the pair stays watched, and the refresh that follows must not take away the
    // tile that now shows the picture.
    if (participant && participant->GetVideoStatus(camera) == 2) {
        const QString picture = participant->GetPictureName();
        if (window && !picture.isEmpty()) {
            window->SetPicture(picture);
            return;
        }
    }
    // After an ordinary close the status is already 1, so removing the tile here is all that is
    // left to do and the test below returns.
    if (window)
        m_window.m_Panels.m_pVideoPanelDlg->RemoveVideo(id, camera);
    // A camera still counted as watched whose last tile went (its owner
    // stopped sending) is not on show any more: it counts as closed, so that
    // the next click on it opens it instead of closing what nobody sees.
    if (!participant || participant->GetVideoStatus(camera) != 2 || m_window.m_Panels.m_pVideoPanelDlg->FindVideo(id, camera)
        || userId == m_window.m_Session.LocalUserID())
        return;
    // The status changes before StopVideo, so a further refresh for this pair ends at the test
    // above instead of stopping the stream and telling the owner again.
    participant->SetVideoStatus(1, camera);
    if (m_window.m_Panels.m_pUserListDlg)
        m_window.m_Panels.m_pUserListDlg->UpdateUser(userId, camera);
    if (CRtmpClient* client = theApp.GetRtmpClient())
        client->StopVideo(id, CMeetingMainDlg::GetVideoStreamName(id, camera), camera);
    m_window.m_Door.TellOwnerUnwatched(userId, static_cast<uint32_t>(camera));
}

// Turns a click in the user list into a watch, a stop, an alert or nothing. The gate decides from
// the values copied here; the video cycle calls WatchVideo directly and does not pass through it.
void VideoWatching::OnUserListWatchRequest(uint32_t userId, uint32_t camera, uint32_t action)
{
    MeetingSession& session = m_window.m_Session;
    const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    if (!participant)
        return;
    const int index = static_cast<int>(camera);
    WatchRequestFacts facts;
    facts.syncVideoMode = session.m_bSyncVideoMode;
    facts.localIsChairman = session.IsLocalChairman();
    facts.localIsAudit = m_window.IsLocalUserAudit();
    facts.productType = theApp.m_nProductType;
    facts.followVideo = session.m_bFollowVideo;
    facts.cameraSyncWatched = participant->IsSyncWatched(index);
    facts.participantIsLive = participant->IsLiveUser();
    facts.action = static_cast<int>(action);
    // Without a video panel no video can be open, so the count is 0.
    facts.openVideos = m_window.m_Panels.m_pVideoPanelDlg ? m_window.m_Panels.m_pVideoPanelDlg->GetVideoCount() : 0;
    facts.maxOpenVideos = session.m_Join.m_nMaxOpenVideoNum;
    switch (WatchRequestGate::Decide(facts)) {
    case WatchRequestGate::Outcome::AlertSyncMode:
        MessageBox(&m_window, g_SyscVideoModeAlert, QString(), MB_OK);
        return;
    case WatchRequestGate::Outcome::Ignore:
        return;
    case WatchRequestGate::Outcome::UnWatch:
        UnWatchVideo(userId, index);
        return;
    case WatchRequestGate::Outcome::Watch:
        WatchVideo(userId, index);
        return;
    case WatchRequestGate::Outcome::AlertTooMany:
        MessageBox(&m_window, g_MAV_tooMuchPeople, QString(), MB_OK);
        return;
    }
}

// Fills what both plans share. The existing window and the owner's runtime type are not set here:
// WatchVideo adds them itself before asking for its plan, while UnWatchVideo uses the facts as
// they come.
WatchPairFacts VideoWatching::WatchFactsFor(const CParticipant& participant, unsigned userId, int camera) const
{
    const MeetingSession& session = m_window.m_Session;
    WatchPairFacts facts;
    facts.syncVideoMode = session.m_bSyncVideoMode;
    facts.syncVideoAuto = session.m_bSyncVideoAuto;
    facts.followVideo = session.m_bFollowVideo;
    facts.productType = theApp.m_nProductType;
    facts.localIsChairman = session.IsLocalChairman();
    facts.ownCamera = userId == session.LocalUserID();
    facts.hasPicture = !participant.GetPictureName().isEmpty();
    facts.camera = camera;
    return facts;
}

void VideoWatching::WatchVideo(unsigned userId, int camera)
{
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    if (!participant || !m_window.m_Panels.m_pVideoPanelDlg || camera < 0)
        return;
    const int id = static_cast<int>(userId);
    WatchPairFacts facts = WatchFactsFor(*participant, userId, camera);
    facts.windowExists = m_window.m_Panels.m_pVideoPanelDlg->FindVideo(id, camera) != nullptr;
    facts.ownerRuntimeType = static_cast<int>(participant->GetRuntimeType());
    // The plan is made before anything changes, so a source of None leaves the status, the list
    // and the panel as they were.
    const WatchPlan plan = WatchSourcePlan::ForWatch(facts);
    if (plan.source == WatchPlan::Source::None)
        return;
    // A pair already on show keeps its one window: a second would play the
    // same stream twice and leave a tile nothing ever removes.
    if (facts.windowExists && participant->GetVideoStatus(camera) == 2)
        return;

    participant->SetVideoStatus(2, camera);
    if (m_window.m_Panels.m_pUserListDlg)
        m_window.m_Panels.m_pUserListDlg->UpdateUser(userId, camera);
    // The tile has to exist before the switch: the preview and the played stream draw into the
    // render window it returns, and the picture case looks the tile up again by its pair.
    IMediaWindow* render = m_window.m_Panels.m_pVideoPanelDlg->AddVideo(id, camera);
    CRtmpClient* client = theApp.GetRtmpClient();
    switch (plan.source) {
    case WatchPlan::Source::Picture:
        if (CVideoDlg* window = m_window.m_Panels.m_pVideoPanelDlg->FindVideo(id, camera))
            window->SetPicture(participant->GetPictureName());
        break;
    case WatchPlan::Source::LocalPreview:
        if (client)
            client->StartLocalPreview(render, camera, 0);
        break;
    case WatchPlan::Source::RemotePlay:
        // The owner is told before the stream is played, because cameras are published on demand:
        // one that nobody watches may not be sent at all.
        if (plan.sendWatchCall)
            m_window.m_Door.TellOwnerWatched(userId, static_cast<uint32_t>(camera));
        if (client)
            client->PlayVideo(id, CMeetingMainDlg::GetVideoStreamName(id, camera), render, camera, 0, plan.lowLatencyPlay);
        break;
    case WatchPlan::Source::None:
        break;
    }

    // The server gets the pair with the user's details, while the session's list keeps the pair
    // alone. UnWatchVideo later builds a body with the same userID and videoID to find the entry,
    // so both places must use the same keys and types.
    if (plan.publishSyncItem) {
        AMFVariant body = AMFVariant::MakeObject();
        body["userID"] = userId;
        body["videoID"] = static_cast<uint32_t>(camera);
        const UserInfo info = participant->ToUserInfo();
        body["userInfo"] = CMeetingApp::MakeUserInfo(&info);
        m_window.m_Door.AnnounceSyncWatch(userId, camera, body,
                                          theApp.m_nProductType == 1 ? SyncWatchMode::FollowVideo : SyncWatchMode::SyncVideo);
        AMFVariant entry = AMFVariant::MakeObject();
        entry["userID"] = userId;
        entry["videoID"] = static_cast<uint32_t>(camera);
        m_window.m_Session.m_SyncWatchList.push_back(entry);
    }
    if (plan.everybodyWatchesOwn) {
        // All remote users are entered as watchers in one go, without a watch call from each. The
        // camera is published only when SetVideoWatchers returns more than 0.
        const std::vector<uint32_t> others = CParticipantManager::GetInstance()->GetRemoteUserIDs();
        if (participant->SetVideoWatchers(camera, others) > 0)
            PublishOwnVideo(userId, camera);
    }
}

void VideoWatching::UnWatchVideo(unsigned userId, int camera)
{
    MeetingSession& session = m_window.m_Session;
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    if (!participant || camera < 0)
        return;
    const int id = static_cast<int>(userId);
    WatchPairFacts facts = WatchFactsFor(*participant, userId, camera);
    // The plan comes from the modes and the pair, not from the status, so this also runs for a
    // pair that is already closed. That matters because the server's echo of a deletion leads back
    // here.
    const UnWatchPlan plan = WatchSourcePlan::ForUnWatch(facts);

    // This must come before the stream is stopped. OnVideoWndRefresh would take a status still at
    // 2 for a stream its owner ended, and would stop it and tell him a second time.
    participant->SetVideoStatus(1, camera);
    if (m_window.m_Panels.m_pUserListDlg)
        m_window.m_Panels.m_pUserListDlg->UpdateUser(userId, camera);
    CRtmpClient* client = theApp.GetRtmpClient();
    switch (plan.stop) {
    case UnWatchPlan::Stop::RemoveWindow:
        if (m_window.m_Panels.m_pVideoPanelDlg)
            m_window.m_Panels.m_pVideoPanelDlg->RemoveVideo(id, camera);
        break;
    case UnWatchPlan::Stop::LocalPreview:
        if (client)
            client->StopLocalPreview(id, camera);
        // The media client posts no refresh for a preview: the tile goes now.
        if (m_window.m_Panels.m_pVideoPanelDlg && m_window.m_Panels.m_pVideoPanelDlg->FindVideo(id, camera))
            m_window.m_Panels.m_pVideoPanelDlg->RemoveVideo(id, camera);
        break;
    case UnWatchPlan::Stop::RemotePlay:
        // The tile is not removed here. It goes when the media client posts the refresh for the
        // ended stream.
        if (client)
            client->StopVideo(id, CMeetingMainDlg::GetVideoStreamName(id, camera), camera);
        // The plan sets how many times the owner is told: with 0 he hears nothing, with 2 he gets
        // the message twice.
        for (int i = 0; i < plan.unwatchCalls; ++i)
            m_window.m_Door.TellOwnerUnwatched(userId, static_cast<uint32_t>(camera));
        break;
    }

    if (plan.deleteSyncItem) {
        AMFVariant body = AMFVariant::MakeObject();
        body["userID"] = userId;
        body["videoID"] = static_cast<uint32_t>(camera);
        // meetingd hands the deletion back to us, which runs this again: the
        // item goes once, or the two would bounce for ever.
        if (SyncWatchEntries::Remove(session.m_SyncWatchList, body))
            m_window.m_Door.WithdrawSyncWatch(userId, camera, body,
                                              theApp.m_nProductType == 1 ? SyncWatchMode::FollowVideo : SyncWatchMode::SyncVideo);
        // This does not depend on an entry having been found above. The watchers are cleared
        // first, since UnpublishOwnVideo returns while the camera still has one.
        if (plan.releaseOwnWatchers) {
            participant->ClearVideoWatchers(camera, true);
            UnpublishOwnVideo(userId, camera);
        }
    }
    // For product type 1, closing a camera of the live user also ends his live state; the camera
    // index plays no part. The mark is cleared before the withdrawal is sent, so a repeated call
    // does not send it again. Otherwise the synchronised mark is dropped only in manual mode; in
    // automatic mode it stays.
    if (theApp.m_nProductType == 1 && participant->IsLiveUser()) {
        participant->SetLiveUser(false);
        if (session.m_nLiveUserID == userId)
            session.m_nLiveUserID = 0;
        m_window.m_Door.WithdrawLiveUser(userId);
    } else if (session.m_bSyncVideoMode && !session.m_bSyncVideoAuto && participant->IsSyncWatched(camera)) {
        participant->SetSyncWatched(false, camera);
    }
}

void VideoWatching::OnVideoPanelClose(int userId, int camera)
{
    // The sign is tested before the cast: -1 would turn into the unsigned id 4294967295.
    if (userId > 0)
        UnWatchVideo(static_cast<unsigned>(userId), camera);
}

// --- stopping ---

void VideoWatching::StopSendingOwnCameras()
{
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    CRtmpClient* client = theApp.GetRtmpClient();
    const auto localId = static_cast<int>(m_window.m_Session.LocalUserID());
    for (int camera : OwnCameras()) {
        if (local)
            local->ClearVideoWatchers(camera, true);
        // Unlike UnpublishOwnVideo this asks for no watcher count, so the cameras stop even when
        // the local record is missing. With a local id of 0 there is no own stream to name, and
        // nothing is sent to the client.
        if (client && localId != 0)
            client->UnpublishVideo(CMeetingMainDlg::GetVideoStreamName(localId, camera), camera);
    }
}

void VideoWatching::ClearSyncWatchMarks()
{
    for (const AMFVariant& entry : m_window.m_Session.m_SyncWatchList) {
        CParticipant* participant = CParticipantManager::GetInstance()->FindUser(entry["userID"].AsUInt());
        const int camera = entry["videoID"].AsInt();
        // Entries whose participant has left are skipped, and so are cameras without a mark.
        if (participant && participant->IsSyncWatched(camera))
            participant->SetSyncWatched(false, camera);
    }
}

// Closes the tiles in the panel, not what the meeting has agreed on: unlike UnWatchVideo it leaves
// the synchronised-watch list, its marks and the live user alone.
void VideoWatching::StopWatchingAll(const VideoPairs& keep)
{
    if (!m_window.m_Panels.m_pVideoPanelDlg)
        return;
    // Taken first: removing a window must not disturb the walk.
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < m_window.m_Panels.m_pVideoPanelDlg->GetVideoCount(); ++i) {
        if (const CVideoDlg* window = m_window.m_Panels.m_pVideoPanelDlg->GetVideoAt(i)) {
            int userId = 0;
            int camera = 0;
            window->GetVideo(&userId, &camera);
            // A tile is kept only if both user and camera match. With tiles (5,0), (5,1) and (7,0)
            // and a keep list of (5,0), the pairs to close are (5,1) and (7,0).
            const bool kept = std::find(keep.begin(), keep.end(), std::make_pair(static_cast<unsigned>(userId), camera))
                              != keep.end();
            if (!kept)
                pairs.emplace_back(userId, camera);
        }
    }
    CRtmpClient* client = theApp.GetRtmpClient();
    for (const auto& [userId, camera] : pairs) {
        const auto id = static_cast<unsigned>(userId);
        CParticipant* participant = CParticipantManager::GetInstance()->FindUser(id);
        const bool own = id == m_window.m_Session.LocalUserID();
        if (participant)
            participant->SetVideoStatus(1, camera);
        // A picture on camera 0 has no stream behind it, so removing the tile is enough. An own
        // preview brings no refresh, so its tile is removed here too, while a remote tile waits
        // for OnVideoWndRefresh. If the participant has left, his stream is still stopped but no
        // message is sent.
        if (participant && !participant->GetPictureName().isEmpty() && camera == 0) {
            m_window.m_Panels.m_pVideoPanelDlg->RemoveVideo(userId, camera);
        } else if (own) {
            if (client)
                client->StopLocalPreview(userId, camera);
            m_window.m_Panels.m_pVideoPanelDlg->RemoveVideo(userId, camera);
        } else {
            if (client)
                client->StopVideo(userId, CMeetingMainDlg::GetVideoStreamName(userId, camera), camera);
            // The owner stops publishing once nobody watches: tell him.
            if (participant)
                m_window.m_Door.TellOwnerUnwatched(id, static_cast<uint32_t>(camera));
        }
        if (participant && m_window.m_Panels.m_pUserListDlg)
            m_window.m_Panels.m_pUserListDlg->UpdateUser(id, camera);
    }
}

void VideoWatching::StopAllVideos(bool unpublishOwn, const VideoPairs& keep)
{
    StopWatchingAll(keep);
    if (!unpublishOwn)
        return;
    // UnpublishOwnVideo still checks the watchers: if camera 0 has two and camera 1 has none, only
    // camera 1 stops. A cycle step therefore does not cut off people who are watching the local
    // user.
    for (int camera : OwnCameras())
        UnpublishOwnVideo(m_window.m_Session.LocalUserID(), camera);
}

// --- the still picture ---

void VideoWatching::OnShowPictureItem(AMFVariant& item)
{
    // Only the owner shows a picture for himself: senderID is filled by the server.
    const unsigned owner = item["associatedUserID"].AsUInt();
    // Two ids of 0 would pass the comparison, so an owner of 0 is refused first.
    if (owner == 0 || item["senderID"].AsUInt() != owner)
        return;
    OnShowPicture(owner, item["body"], true);
}

void VideoWatching::OnShowPictureDeleted(AMFVariant& item)
{
    const unsigned owner = item["associatedUserID"].AsUInt();
    if (owner == 0 || item["senderID"].AsUInt() != owner)
        return;
    OnShowPicture(owner, item["body"], false);
}

void VideoWatching::OnShowPicture(unsigned userId, const AMFVariant& body, bool show)
{
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    if (!participant)
        return;
    const int id = static_cast<int>(userId);
    // Hiding is the way back from ApplyUserPicture: the name is cleared, and if camera 0 is
    // watched and has a tile, the owner is told and his stream plays in that same tile. The body
    // is not read in this case.
    if (!show) {
        participant->SetPictureName(QString());
        CVideoDlg* window = m_window.m_Panels.m_pVideoPanelDlg ? m_window.m_Panels.m_pVideoPanelDlg->FindVideo(id, 0) : nullptr;
        if (participant->GetVideoStatus(0) == 2 && window) {
            window->SetPicture(QString());
            m_window.m_Door.TellOwnerWatched(userId, 0);
            if (CRtmpClient* client = theApp.GetRtmpClient())
                client->PlayVideo(id, CMeetingMainDlg::GetVideoStreamName(id, 0), window->GetRenderWindow(), 0, 0, false);
        }
        return;
    }
    const QString address = QString::fromStdString(body["m_FileUrl"].AsString());
    const PictureDownloadPath::Result path = PictureDownloadPath::Make(address, userId, PicturesFolder());
    // A refused address leaves any earlier picture in place, and the log takes at most its first
    // 200 characters. The new name is not set here but in ApplyUserPicture, once the file has
    // arrived.
    if (!path.ok) {
        qCWarning(lcMeetingVideo).noquote() << "picture address refused for" << userId << ":" << address.left(200);
        return;
    }
    // The download writes beside its target: the folder must be there.
    if (!QDir().mkpath(PicturesFolder())) {
        qCWarning(lcMeetingVideo).noquote() << "no pictures folder for" << userId;
        return;
    }
    // One id space with every other transfer; the owner rides in the record.
    const int transferId = theApp.NextTransferID();
    CTransferInfo* transfer = theApp.AddTransfer(transferId, path.localPath, 0, CTransferInfo::kPictureDownload, true, 0);
    if (!transfer)
        return;
    // The owner is entered before the download is posted, because OnDownloadFinished learns from
    // this record alone whose picture has arrived.
    transfer->m_nUserId = userId;
    CHttpTransfer::GetInstance()->PostDownload(transferId, path.remotePath.toStdString(), path.localPath.toStdWString(),
                                               path.localPath.toStdString());
}

void VideoWatching::OnDownloadFinished(int transferId)
{
    const CTransferInfo* transfer = theApp.FindTransfer(transferId);
    // Other kinds finish with the transfers they belong to.
    if (!transfer || transfer->m_nKind != CTransferInfo::kPictureDownload)
        return;
    // Owner and path are copied out first, since the record must not be read after RemoveTransfer.
    const unsigned owner = transfer->m_nUserId;
    const QString path = transfer->m_strPath;
    theApp.RemoveTransfer(transferId);
    ApplyUserPicture(owner, path);
}

void VideoWatching::ApplyUserPicture(unsigned userId, const QString& path)
{
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    if (!participant)
        return;
    const int id = static_cast<int>(userId);
    // The old name tells whether camera 0 was showing a stream or a picture, so it is read before
    // it is replaced. The new name must also be in place before StopVideo below: OnVideoWndRefresh
    // keeps the tile only if it finds a picture name.
    const QString previous = participant->GetPictureName();
    participant->SetPictureName(path);
    // If camera 0 is not watched, the name is just stored; a later WatchVideo passes it to the
    // plan through hasPicture.
    if (participant->GetVideoStatus(0) != 2)
        return;
    // Only the first picture replaces a stream. When one picture follows another, the stream is
    // already stopped and the owner already told, so only the tile changes.
    if (previous.isEmpty()) {
        if (CRtmpClient* client = theApp.GetRtmpClient())
            client->StopVideo(id, CMeetingMainDlg::GetVideoStreamName(id, 0), 0);
        m_window.m_Door.TellOwnerUnwatched(userId, 0);
    }
    if (m_window.m_Panels.m_pVideoPanelDlg) {
        if (CVideoDlg* window = m_window.m_Panels.m_pVideoPanelDlg->FindVideo(id, 0))
            window->SetPicture(path);
    }
}

void VideoWatching::ShowOwnCamera()
{
    const unsigned local = m_window.m_Session.LocalUserID();
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(local);
    if (!participant || participant->GetVideoStatus(0) != 2 || !m_window.m_Panels.m_pVideoPanelDlg)
        return;
    CVideoDlg* window = m_window.m_Panels.m_pVideoPanelDlg->FindVideo(static_cast<int>(local), 0);
    if (!window)
        return;
    // The picture leaves the tile before the preview starts in its render window. The name in the
    // participant's record stays as it is.
    window->SetPicture(QString());
    if (CRtmpClient* client = theApp.GetRtmpClient())
        client->StartLocalPreview(window->GetRenderWindow(), 0, 0);
}

void VideoWatching::ShowOwnPicture()
{
    const unsigned local = m_window.m_Session.LocalUserID();
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(local);
    if (!participant || participant->GetVideoStatus(0) != 2)
        return;
    const int id = static_cast<int>(local);
    // Stopping a preview brings no refresh, so the tile stays open and can take the picture below.
    // The preview stops even when there is no video panel.
    if (CRtmpClient* client = theApp.GetRtmpClient())
        client->StopLocalPreview(id, 0);
    if (!m_window.m_Panels.m_pVideoPanelDlg)
        return;
    if (CVideoDlg* window = m_window.m_Panels.m_pVideoPanelDlg->FindVideo(id, 0))
        window->SetPicture(participant->GetPictureName());
}
