#pragma once
// What the settings dialog needs of the meeting around it: the relay to other
// clients, the local participant's picture and camera-control flag, and the
// picture upload. The meeting core fills these in; left empty, each does
// nothing (a picture name reads as empty).

#include "AMFVariant.h"

#include <QString>

#include <functional>
#include <string>

struct AVSettingsHost {
    std::function<void(const std::string& function, unsigned userId, const AMFVariant& payload)> callClientFunc;
    std::function<QString()> getPictureName;
    std::function<void(const QString& name)> setPictureName;
    std::function<void(bool cameraControl)> setVideoPicture;
    // Uploads the picture file for the meeting (transfer record and upload worker).
    std::function<void(const QString& path)> uploadPicture;

    QString PictureName() const { return getPictureName ? getPictureName() : QString(); }
};
