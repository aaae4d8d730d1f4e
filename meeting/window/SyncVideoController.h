#pragma once
// Meeting-wide choice of cameras: the chairman's synchronised video mode (the
// top bar's command, wiring row 8, and the "SyncVideoMode" item), the
// cameras everybody watches in it ("SyncWatchVideo"), the live user
// ("LiveUserChange", the video panel's live toggle) and the chairman's main
// window ("MainVideoId"). The modes stay the session's; the watching itself
// is VideoWatching's, the cycle VideoCycleController's.

#include "AMFVariant.h"
#include "CSignal.h"

class CMeetingMainDlg;
class VideoCycleController;
class VideoWatching;

class SyncVideoController : public CSignalReceiver
{
public:
    SyncVideoController(CMeetingMainDlg& window, VideoWatching& watching, VideoCycleController& cycle);

    // Synchronised video on or off: own cameras stop, open videos close and
    // the notice shows once per change.
    void SetSyncVideoMode(bool mode, bool automatic);
    // The chairman's command: the mode, the cycle's menu item, the bus item.
    void OnSyncVideoModeCommand(bool mode, bool automatic);

    // Bus items, published and deleted.
    void OnSyncVideoModeItem(AMFVariant& item);
    void OnSyncVideoModeDeleted(AMFVariant& item);
    void OnSyncWatchVideoItem(AMFVariant& item);
    void OnSyncWatchVideoDeleted(AMFVariant& item);
    void OnLiveUserChangeItem(AMFVariant& item);
    void OnLiveUserChangeDeleted(AMFVariant& item);
    // "MainVideoId", published or deleted: the main window toggles.
    void OnMainVideoIdItem(AMFVariant& item);

    void OnSyncWatchVideo(unsigned userId, bool watch, int camera);
    void OnLiveUserChange(unsigned userId, int camera, bool follow);
    // The video panel's live toggle of a window (wiring row 41).
    void OnVideoPanelLiveChange(bool on, int userId, int camera);
    // The chairman's live-user command: everybody watches that camera (the
    // live product: the live user changes).
    void ChangeLiveUser(bool on, unsigned userId, int camera);

private:
    CMeetingMainDlg& m_window;
    VideoWatching& m_watching;
    VideoCycleController& m_cycle;
};
