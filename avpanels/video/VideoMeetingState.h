#pragma once
// What the video windows read of the meeting: the participants and the
// meeting core's state, gathered into the inputs of the toolbar and menu
// rules. UI thread only.

#include "VideoMenuRules.h"
#include "VideoToolbarRules.h"

class CParticipant;
class IMeetingCore;

class VideoMeetingState
{
public:
    static CParticipant* FindUser(int userId);
    static bool LocalIsChairman();
    static VideoPermissionInput Permission(const IMeetingCore& core, int userId, int videoIndex);
    static VideoMenuInput MenuInput(const IMeetingCore& core, int userId, int videoIndex, bool local,
                                    bool allowVideoControl);
};
