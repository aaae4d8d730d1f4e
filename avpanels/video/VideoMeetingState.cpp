/*
 * Collects participant and meeting state into plain structs, so that the toolbar and menu rules
 * can work without touching the participant manager or the core. Permission and MenuInput both
 * look the user up afresh on each call and keep nothing between calls. Fields that need a
 * participant keep their false defaults when none is found.
 */
#include "VideoMeetingState.h"

#include "CParticipant.h"
#include "CParticipantManager.h"
#include "IMeetingCore.h"

CParticipant* VideoMeetingState::FindUser(int userId)
{
    return CParticipantManager::GetInstance()->FindUser(static_cast<uint32_t>(userId));
}

bool VideoMeetingState::LocalIsChairman()
{
    const CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    // No local participant counts as not being chairman, which leaves the stricter rules in force.
    return local && local->IsChairman();
}

VideoPermissionInput VideoMeetingState::Permission(const IMeetingCore& core, int userId, int videoIndex)
{
    VideoPermissionInput in;
    const CParticipant* user = FindUser(userId);
    in.participantFound = user != nullptr;
    in.syncVideoMode = core.SyncVideoMode();
    in.productType = core.ProductType();
    in.localIsChairman = LocalIsChairman();
    if (user) {
        in.syncWatched = user->IsSyncWatched(videoIndex);
        in.liveUser = user->IsLiveUser();
    }
    return in;
}

VideoMenuInput VideoMeetingState::MenuInput(const IMeetingCore& core, int userId, int videoIndex, bool local,
                                            bool allowVideoControl)
{
    VideoMenuInput in;
    in.local = local;
    in.allowVideoControl = allowVideoControl;
    const CParticipant* localUser = CParticipantManager::GetInstance()->GetLocalUser();
    // Ownership is decided here by comparing ids, separately from the caller's local flag; the
    // menu rules use the two for different items.
    in.ownWindow = localUser && localUser->GetMeetBuddyID() == static_cast<uint32_t>(userId);
    in.localCameraControl = localUser && localUser->GetVideoPicture();
    const CParticipant* user = FindUser(userId);
    in.participantFound = user != nullptr;
    in.localIsChairman = LocalIsChairman();
    if (user) {
        in.liveUser = user->IsLiveUser();
        in.syncWatched = user->IsSyncWatched(videoIndex);
    }
    in.syncVideoMode = core.SyncVideoMode();
    in.syncVideoAuto = core.SyncVideoAuto();
    in.productType = core.ProductType();
    return in;
}
