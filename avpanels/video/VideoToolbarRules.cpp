/*
 * Holds the toolbar and camera bar decisions as functions of their arguments alone, with no state
 * between calls. The permission check works by refusal: each condition that forbids an action
 * returns early, and whatever is left is allowed.
 */
#include "VideoToolbarRules.h"

#include <array>
#include <cstdio>

namespace {

struct CameraButton
{
    int id;
    CameraMoveCode code;
};

constexpr std::array kCameraButtons = {
    CameraButton{1241, CAMERA_MOVE_UP},    CameraButton{1242, CAMERA_MOVE_DOWN},
    CameraButton{1220, CAMERA_MOVE_LEFT},  CameraButton{1222, CAMERA_MOVE_RIGHT},
    CameraButton{1243, CAMERA_MOVE_FAR},   CameraButton{1244, CAMERA_MOVE_NEAR},
};

} // namespace

bool VideoToolbarRules::IsActionAllowed(const VideoPermissionInput& in)
{
    if (!in.participantFound)
        return false;
    if (in.syncVideoMode && in.productType == 0 && !in.localIsChairman)
        return false;
    // In this product type only the two marked kinds of window are restricted; other participants'
    // windows stay usable by everyone.
    if (in.productType == 1 && (in.syncWatched || in.liveUser) && !in.localIsChairman)
        return false;
    return true;
}

std::vector<std::string> VideoToolbarRules::LayoutRows(bool local, int productType, bool liveUser, int liveWidth)
{
    // The two strings must grow together, one column per widget. For the own camera in product
    // type 0 they end as "zzz,X,20,20,20,20" and
    // "20,UserNameLabel,ConfigBtn,MainVideoBtn,FullScreenBtn,CloseBtn".
    std::string columns = "zzz,X";
    std::string widgets = "20,UserNameLabel";
    if (local) {
        columns += ",20";
        widgets += ",ConfigBtn";
    }
    if (productType == 0) {
        columns += ",20";
        widgets += ",MainVideoBtn";
    }
    columns += ",20";
    widgets += ",FullScreenBtn";
    // The live label takes the close button's place, so a row holds one or the other.
    if (productType == 1 && liveUser) {
        char cell[24];
        std::snprintf(cell, sizeof cell, ",%d", liveWidth);
        columns += cell;
        widgets += ",LiveStatusBtn";
    } else {
        columns += ",20";
        widgets += ",CloseBtn";
    }
    return {"EvaLayout, 2,2, 8, 8", columns, widgets};
}

QString VideoToolbarRules::BitrateLabel(const QString& nickName, int kbps)
{
    if (kbps == 0)
        return nickName;
    return QStringLiteral("%1 %2kbps").arg(nickName).arg(kbps);
}

bool VideoToolbarRules::PublishesMainVideo(bool syncVideoMode, bool localIsChairman, bool publish)
{
    return syncVideoMode && localIsChairman && publish;
}

CameraMoveCode VideoToolbarRules::CameraCodeForButton(int controlId)
{
    for (const CameraButton& button : kCameraButtons)
        if (button.id == controlId)
            return button.code;
    return CAMERA_MOVE_NONE;
}
