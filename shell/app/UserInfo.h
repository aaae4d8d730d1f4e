#pragma once
// The participant record `UserInfo` that message-bus bodies carry. The
// meeting core fills it from its participant; CMeetingApp::MakeUserInfo turns
// it into the map with the keys in their fixed order.

#include "AMFVariant.h"

#include <QString>

struct UserInfo
{
    unsigned m_MeetBuddyID = 0;
    unsigned m_VideoID = 0;
    unsigned m_VideoStatus = 0; // camera 0
    unsigned m_PublishedAudio = 0;
    unsigned m_ControlStatus = 0;
    QString m_PictureName;
    QString m_NickName;

    // {"m_MeetBuddyID", "m_VideoID", "m_VideoStatus", "m_PublishedAudio",
    // "m_ControlStatus" (unsigned), "m_PictureName", "m_NickName" (UTF-8)}.
    AMFVariant ToVariant() const;
};
