#include "VideoMeetingState.h"

#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"

CParticipant* VideoMeetingState::FindUser(int userId)
{
    return CParticipantManager::GetInstance()->FindUser(static_cast<uint32_t>(userId));
}

bool VideoMeetingState::LocalIsChairman()
{
    const CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    return local && local->IsChairman();
}

VideoPermissionInput VideoMeetingState::Permission(int userId, int videoIndex)
{
    VideoPermissionInput in;
    const CParticipant* user = FindUser(userId);
    in.participantFound = user != nullptr;
    in.syncVideoMode = theApp.m_bSyncVideoMode;
    in.productType = theApp.m_nProductType;
    in.localIsChairman = LocalIsChairman();
    if (user) {
        in.syncWatched = user->IsSyncWatched(videoIndex);
        in.liveUser = user->IsLiveUser();
    }
    return in;
}

VideoMenuInput VideoMeetingState::MenuInput(int userId, int videoIndex, bool local, bool allowVideoControl)
{
    VideoMenuInput in;
    in.local = local;
    in.allowVideoControl = allowVideoControl;
    const CParticipant* localUser = CParticipantManager::GetInstance()->GetLocalUser();
    in.ownWindow = localUser && localUser->GetMeetBuddyID() == static_cast<uint32_t>(userId);
    in.localCameraControl = localUser && localUser->GetVideoPicture();
    const CParticipant* user = FindUser(userId);
    in.participantFound = user != nullptr;
    in.localIsChairman = LocalIsChairman();
    if (user) {
        in.liveUser = user->IsLiveUser();
        in.syncWatched = user->IsSyncWatched(videoIndex);
    }
    in.syncVideoMode = theApp.m_bSyncVideoMode;
    in.syncVideoAuto = theApp.m_bSyncVideoAuto;
    in.productType = theApp.m_nProductType;
    return in;
}

CRtmpClient* VideoMeetingState::Client()
{
    return theApp.GetRtmpClient();
}
