#pragma once
// The window's side of video, the one member (m_Video) the window holds for
// it. Itself it watches cameras: the user list's and the video panel's
// requests, opening and closing a pair in the video panel, publishing the own
// cameras on demand, the window refresh the media client posts when a played
// stream ends, the still picture a participant shows instead of camera 0, and
// stopping everything. Its parts, each in files of its own: the video cycle
// (m_Cycle), the synchronised video and the live user (m_Sync), the local
// and remote devices with the settings dialogs (m_Devices). The decisions are
// session/video's plain rules; the meeting's state (modes, the
// synchronised-watch list) stays the session's; these classes act on the
// panels and the media client and send through the window's server door.

#include "AMFVariant.h"
#include "AVDeviceController.h"
#include "CSignal.h"
#include "SyncVideoController.h"
#include "VideoCycleController.h"
#include "WatchSourcePlan.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class CMeetingMainDlg;
class CParticipant;
class CRtmpClient;
class MediaWindowBridge;

class VideoWatching : public CSignalReceiver
{
    // First: the parts below are made with it.
    CMeetingMainDlg& m_window;

public:
    explicit VideoWatching(CMeetingMainDlg& window);

    VideoCycleController m_Cycle{m_window, *this};
    SyncVideoController m_Sync{m_window, *this, m_Cycle};
    AVDeviceController m_Devices{m_window};

    // The own cameras' indexes (camera 0 when the local record lists none).
    std::vector<int> OwnCameras() const;
    // Only the local user's cameras; unpublished once nobody watches.
    void PublishOwnVideo(unsigned userId, int camera);
    void UnpublishOwnVideo(unsigned userId, int camera);
    // Camera 0 switched off while its window is open: the window goes.
    void CheckCameraZeroWindow(CParticipant* participant);
    // WM_VIDEO_WND_REFRESH: a played stream ended.
    void OnVideoWndRefresh(unsigned userId, int camera);
    // The window the media client posts WM_VIDEO_WND_REFRESH to, made on
    // first use and owned through Qt by the meeting window.
    MediaWindowBridge* MediaWindowFor(CRtmpClient* client);
    // Null until the presence makes it.
    MediaWindowBridge* MediaWindow() const { return m_pMediaWindow; }

    // The user list's watch or stop request (wiring row 26).
    void OnUserListWatchRequest(uint32_t userId, uint32_t camera, uint32_t action);
    void WatchVideo(unsigned userId, int camera);
    void UnWatchVideo(unsigned userId, int camera);
    // The video panel's close button (wiring row 42; its signal carries signed ids).
    void OnVideoPanelClose(int userId, int camera);

    // Synchronised video or following begins: the own cameras lose their
    // watchers and stop being sent.
    void StopSendingOwnCameras();
    // It ends: the synchronised-watch marks go, the entries stay.
    void ClearSyncWatchMarks();

    // Every open video window closes, but the pairs in `keep`; with
    // unpublishOwn the own cameras stop being sent as well.
    using VideoPairs = std::vector<std::pair<unsigned, int>>;
    void StopWatchingAll(const VideoPairs& keep = {});
    void StopAllVideos(bool unpublishOwn, const VideoPairs& keep = {});

    // --- the still picture ---
    // Bus item "ShowPicture", published and deleted: only the owner's counts.
    void OnShowPictureItem(AMFVariant& item);
    void OnShowPictureDeleted(AMFVariant& item);
    void OnShowPicture(unsigned userId, const AMFVariant& body, bool show);
    // A finished download: a picture's applies to its owner.
    void OnDownloadFinished(int transferId);
    void ApplyUserPicture(unsigned userId, const QString& path);
    // The own picture replaces the own camera 0 on show: its preview stops and
    // its window shows the local participant's picture.
    void ShowOwnPicture();
    // The own camera on show again in the own window, in place of the picture.
    void ShowOwnCamera();

private:
    MediaWindowBridge* m_pMediaWindow = nullptr;
    // What the watch and unwatch plans read of the meeting's modes and the pair.
    WatchPairFacts WatchFactsFor(const CParticipant& participant, unsigned userId, int camera) const;
};
