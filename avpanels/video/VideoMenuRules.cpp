#include "VideoMenuRules.h"

VideoMenuState VideoMenuRules::Compute(const VideoMenuInput& in)
{
    VideoMenuState state;
    state.liveText = in.productType != 0;

    // Letting others steer the camera is offered only on the own camera
    // while a camera-control protocol is open, and not in synchronised mode.
    if (in.ownWindow && in.localCameraControl) {
        state.allowControl.enabled = !in.syncVideoMode;
        state.allowControl.checked = in.allowVideoControl;
    }

    state.remoteSettings.enabled = in.local || in.localIsChairman;

    if (in.participantFound && in.syncVideoMode && !in.syncVideoAuto) {
        state.syncVideo.checked = in.productType == 1 ? in.liveUser : in.syncWatched;
        state.syncVideo.enabled = in.localIsChairman;
    }
    return state;
}
