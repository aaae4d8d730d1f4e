#pragma once
// Menu 161 of a video window: which of its three items are enabled and
// checked, from what the window knows of the participants and the meeting.

struct VideoMenuInput
{
    bool local = false;                 // the window's m_bLocal
    bool ownWindow = false;             // the local participant's id is the window's user id
    bool localCameraControl = false;    // the local participant's camera-control flag
    bool allowVideoControl = false;     // the window's m_bAllowVideoControl
    bool participantFound = false;      // the window's participant exists
    bool localIsChairman = false;
    bool liveUser = false;              // the window's participant is the live user
    bool syncWatched = false;           // ... is synchronised-watched for this camera
    bool syncVideoMode = false;
    bool syncVideoAuto = false;
    int productType = 0;
};

struct VideoMenuItemState
{
    bool enabled = false;
    bool checked = false;
    bool operator==(const VideoMenuItemState&) const = default;
};

struct VideoMenuState
{
    VideoMenuItemState allowControl;    // 32886
    VideoMenuItemState remoteSettings;  // 32885
    VideoMenuItemState syncVideo;       // 32915
    bool liveText = false;              // 32915 reads "make live" (product type 1), else "synchronise"
};

class VideoMenuRules
{
public:
    enum : int { ID_ALLOW_CONTROL = 32886, ID_REMOTE_SETTINGS = 32885, ID_SYNC_VIDEO = 32915 };
    static VideoMenuState Compute(const VideoMenuInput& input);
};
