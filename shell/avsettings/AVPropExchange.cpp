/*
 * Reports the state of the audio and video devices and applies a settings request to them.
 * ApplyAndStore calls ApplyRequest, which switches the devices and returns the settings now in
 * force, and then merges these into the saved settings as Config1. CMediaDevices must supply both
 * a video and an audio device, since each method uses them directly.
 */
#include "AVPropExchange.h"

#include "AVDeviceLists.h"
#include "AVPropRequest.h"
#include "AVSetting.h"
#include "CMediaDevices.h"
#include "CMeetingApp.h"
#include "MeetingConstants.h"

#include <algorithm>

namespace {

// The report's fixed quality figure.
constexpr unsigned kReportedQuality = 95;

} // namespace

AVPropReport AVPropExchange::MakeReport(CMediaDevices& devices)
{
    CRtmpVideoDevice& video = *devices.GetVideoDevice();
    CRtmpAudioDevice& audio = *devices.GetAudioDevice();
    AVPropReport report;
    report.camList = video.GetCameraList();
    report.AInList = audio.GetInputList();
    report.AOutList = audio.GetOutputList();
    report.AInName = audio.GetCurrentInputName();
    report.AOutName = audio.GetCurrentOutputName();
    report.camName = video.GetCurrentCameraName();
    // Fixed at 0 whichever camera is in use; camName tells the current one.
    report.camIndex = 0;
    report.VideoSize = static_cast<unsigned>(video.GetVideoSize());
    report.VideoFps = static_cast<unsigned>(video.GetFrameRate());
    // Holds a list index for a listed bitrate (512 gives 5), otherwise the kbit/s value itself.
    report.bandWidth = static_cast<unsigned>(AVDeviceLists::BitrateToBandwidthIndex(video.GetBitrate()));
    report.quality = kReportedQuality;
    report.agc = audio.GetAgc();
    report.aec = audio.GetAec();
    return report;
}

AMFVariant AVPropExchange::ApplyRequest(CMediaDevices& devices, const AMFVariant& payload, bool multiStream)
{
    const AVPropRequest request = AVPropRequest::FromVariant(payload);
    CRtmpVideoDevice& video = *devices.GetVideoDevice();
    CRtmpAudioDevice& audio = *devices.GetAudioDevice();
    // Names of indexes outside the lists are empty, which selects nothing.
    const std::string camera = video.GetCameraName(request.cameraIndex);
    const std::string microphone = audio.GetInputName(request.ainIndex);
    const std::string speaker = audio.GetOutputName(request.aoutIndex);
    // With several streams the bitrate is passed as 0 together with the camera's own index. With
    // one stream the list choice is converted, so 5 gives 512 kbit/s, and the index is 0.
    if (multiStream)
        devices.ApplyVideoSettings(request.videoSize, request.videoFps, 0, camera, request.cameraIndex);
    else
        devices.ApplyVideoSettings(request.videoSize, request.videoFps, CMeetingApp::BandwidthToKbps(request.bw),
                                   camera, 0);
    devices.ApplyAudioDevices(microphone, speaker);

    unsigned protocol = 0, port = 0;
    devices.GetCameraControl(&protocol, &port);
    AMFVariant config = AMFVariant::MakeObject();
    // Device values are read back after the change instead of copied from the request, so the
    // result shows what the devices took.
    config["cameraIndex"] = video.GetCurrentCameraIndex();
    config["ainIndex"] = audio.GetCurrentInputIndex();
    config["aoutIndex"] = audio.GetCurrentOutputIndex();
    config["videoSize"] = video.GetVideoSize();
    config["videoFps"] = video.GetFrameRate();
    // Beyond the list a value reads as kbit/s (BandwidthToKbps), so it is kept.
    config["bw"] = std::max(request.bw, 0);
    config["m_nDeviceType"] = protocol;
    config["m_nPort"] = port;
    config["m_bCheckAgc"] = audio.GetAgc();
    config["m_bCheckAec"] = audio.GetAec();
    // A negative size value means there is none to store. The key is the camera index as text,
    // such as "1".
    if (multiStream && video.GetCameraSizeValue(request.cameraIndex) >= 0)
        config["VideoSizeValue"][std::to_string(request.cameraIndex)] = video.GetCameraSizeValue(request.cameraIndex);
    return config;
}

ProfileStatus AVPropExchange::ApplyAndStore(CMediaDevices& devices, const AMFVariant& request, bool multiStream,
                                            const ProfileStore& store)
{
    AMFVariant update;
    // Devices are switched before anything is saved, so they keep the new settings even if saving
    // fails; the returned status covers the save alone.
    update["Config1"] = ApplyRequest(devices, request, multiStream);
    return store.Save(g_strAvSettingFile, AVSetting::Merge(AVSetting::Load(store), update));
}
