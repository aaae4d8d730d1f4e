#include "StreamStatusNotice.h"

#include "LanguageTexts.h"

StreamStatusNotice StreamStatusNotice::For(const std::string& code, const std::optional<StreamParticipant>& participant)
{
    StreamStatusNotice notice;
    if (code == "NetConnection.PublishVideo.Success")
        notice.text = g_MAV_startPublisheVideo;
    else if (code == "NetConnection.UnPublishVideo.Success")
        notice.text = g_MAV_stopPublisheVideo;
    if (!participant)
        return notice;
    notice.name = participant->nickname;
    if (code == "NetConnection.PlayVideo.Success") {
        if ((participant->runtimeType == 1 || participant->runtimeType == 2) && participant->orientation != 0) {
            notice.setOrientation = true;
            notice.orientation = participant->orientation;
        }
        notice.text = g_MP_resume + notice.name + g_TBM_label_watchvideo;
    } else if (code == "NetConnection.UnPlayVideo.Success") {
        notice.text = g_MRC_alert_cancel + g_MP_resume + notice.name + g_TBM_label_watchvideo;
    }
    return notice;
}
