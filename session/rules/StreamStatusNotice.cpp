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
    // The English text of "watching" carries the blank that joins it to
    // "Cancel" in the second form, so the first form began with a blank and
    // a small letter: " watching Bob's video". No name is missing (the notice
    // speaks to the local user); it reads as a sentence once trimmed and
    // capitalised. The Chinese and Japanese texts have no blanks or cases.
    notice.text = notice.text.trimmed();
    if (!notice.text.isEmpty())
        notice.text[0] = notice.text[0].toUpper();
    return notice;
}
