#pragma once
// What the settings dialog needs of the meeting around it: another
// participant's device choices handed on, the local participant's picture and camera-control flag, and the
// picture upload. The meeting core fills these in; left empty, each does
// nothing (a picture name reads as empty).

#include "AMFVariant.h"

#include <QString>

#include <functional>
#include <string>

class CHttpTransfer;

struct AVSettingsHost {
    // The remote page's apply: these device choices for that participant.
    std::function<void(unsigned userId, const AMFVariant& request)> setRemoteDevices;
    std::function<QString()> getPictureName;
    std::function<void(const QString& name)> setPictureName;
    std::function<void(bool cameraControl)> setVideoPicture;
    // Uploads the picture file for the meeting (transfer record and upload worker).
    std::function<void(const QString& path)> uploadPicture;

    QString PictureName() const { return getPictureName ? getPictureName() : QString(); }
    // Through uploadPicture when set, else UploadMeetingPicture on the
    // program's upload worker.
    void UploadPicture(const QString& path) const;

    // A picture upload as the meeting does it: a new transfer (kind 2, to
    // everybody) in the application's table, then the file posted with the
    // form field "meetingid". Returns the transfer id.
    static int UploadMeetingPicture(const QString& path, CHttpTransfer& transfer);
    static constexpr int kPictureTransferKind = 2;
};
