#pragma once
// What the video windows read of the meeting: the participants and the
// application object's meeting state, gathered into the inputs of the
// toolbar and menu rules. UI thread only.

#include "VideoMenuRules.h"
#include "VideoToolbarRules.h"

class CParticipant;
class CRtmpClient;

class VideoMeetingState
{
public:
    static CParticipant* FindUser(int userId);
    static bool LocalIsChairman();
    static VideoPermissionInput Permission(int userId, int videoIndex);
    static VideoMenuInput MenuInput(int userId, int videoIndex, bool local, bool allowVideoControl);
    // The bound media client, or null.
    static CRtmpClient* Client();
};
