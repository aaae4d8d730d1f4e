/*
 * Converts a remote participant's device report into display lists with selected indexes, and the
 * page's selections back into a request. FromReport converts the three name lists first and looks
 * the reported names up in the converted lists, so each index belongs to the list shown. Numbers
 * beyond the caller's list sizes are replaced, while MakeRequest passes its arguments on
 * unchecked.
 */
#include "RemoteDeviceView.h"

#include "AVDeviceLists.h"

namespace {

// The entry equal to `name`, case ignored; the first entry when none is.
int Match(const QStringList& list, const std::string& name)
{
    if (list.isEmpty())
        return -1;
    const QString wanted = QString::fromStdString(name);
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

} // namespace

RemoteDeviceView RemoteDeviceView::FromReport(const AVPropReport& report, int videoSizeCount, int bandwidthCount)
{
    RemoteDeviceView view;
    view.cameras = AVDeviceLists::FromUtf8(report.camList);
    view.microphones = AVDeviceLists::FromUtf8(report.AInList);
    view.speakers = AVDeviceLists::FromUtf8(report.AOutList);
    view.camera = Match(view.cameras, report.camName);
    view.microphone = Match(view.microphones, report.AInName);
    view.speaker = Match(view.speakers, report.AOutName);
    // The comparison is unsigned and comes before the cast, so 0xFFFFFFFF gives entry 2 instead of
    // turning into -1.
    view.videoSize = report.VideoSize < static_cast<unsigned>(videoSizeCount) ? static_cast<int>(report.VideoSize) : 2;
    view.bandwidth = report.bandWidth < static_cast<unsigned>(bandwidthCount) ? static_cast<int>(report.bandWidth) : -1;
    // Capped while still unsigned, so a huge rate cannot become negative in the cast.
    view.frameRate = report.VideoFps > 1000u ? 1000 : static_cast<int>(report.VideoFps);
    return view;
}

AVPropRequest RemoteDeviceView::MakeRequest(int camera, int microphone, int speaker, int videoSize, int frameRate,
                                            int bandwidth)
{
    AVPropRequest request;
    request.cameraIndex = camera;
    request.ainIndex = microphone;
    request.aoutIndex = speaker;
    request.videoSize = videoSize;
    request.videoFps = frameRate;
    request.bw = bandwidth;
    return request;
}
