#pragma once
// The rules of a video window's toolbar and camera bar, apart from the
// widgets: who may use its buttons, its layout text, its rate label, when
// the main-video choice goes on the message bus, and the camera codes.

#include <QString>

#include <string>
#include <vector>

struct VideoPermissionInput
{
    bool participantFound = false;
    bool syncVideoMode = false;
    int productType = 0;
    bool localIsChairman = false;
    bool syncWatched = false; // the window's participant, for this camera
    bool liveUser = false;
};

// What the camera bar sends: a direction while a button is held, 9 on release.
enum CameraMoveCode : int {
    CAMERA_MOVE_NONE = 0,
    CAMERA_MOVE_UP = 1,
    CAMERA_MOVE_DOWN = 2,
    CAMERA_MOVE_LEFT = 3,
    CAMERA_MOVE_RIGHT = 4,
    CAMERA_MOVE_FAR = 5,
    CAMERA_MOVE_NEAR = 6,
    CAMERA_MOVE_STOP = 9,
};

class VideoToolbarRules
{
public:
    // Main video, full screen and close: refused while the chairman steers
    // synchronised watching (product type 0), and for the live or
    // synchronised-watched user's window in product type 1, unless the local
    // user is chairman. A missing participant refuses too.
    static bool IsActionAllowed(const VideoPermissionInput& input);

    // The toolbar's three layout rows; liveWidth is the live label's width.
    static std::vector<std::string> LayoutRows(bool local, int productType, bool liveUser, int liveWidth);

    // "nickname 120kbps", or the nickname alone at 0.
    static QString BitrateLabel(const QString& nickName, int kbps);

    // "MainVideoId" goes on the bus only for the chairman in synchronised mode.
    static bool PublishesMainVideo(bool syncVideoMode, bool localIsChairman, bool publish);

    // The code of a press on the camera bar's button with that control id
    // (CAMERA_MOVE_NONE outside the six buttons).
    static CameraMoveCode CameraCodeForButton(int controlId);
};
