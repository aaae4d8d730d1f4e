#pragma once
// One camera's capture while a preview or a publish uses it: a thread that
// takes pictures at the device's frame rate and size, shows them in the
// preview window and, while publishing, encodes them into FLV tags. Size,
// rate and bitrate changes apply to the running capture (a new sequence
// header follows a size change).

#include "BitrateMeter.h"
#include "FlvVideoEncoder.h"
#include "V4l2Capture.h"
#include "VideoFilterGraph.h"

#include <atomic>
#include <chrono>
#include <string>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CRtmpVideoDevice;
class CaptionOverlay;
class VideoAdjustment;
class IMediaWindow;

class CameraCapture
{
public:
    // Called on the capture thread for every tag, the sequence header first.
    using TagSink = std::function<void(const FlvVideoTag&)>;
    struct Camera {
        int index = -1;     // the device's camera, -1 none
        int sizeIndex = -1; // of kVideoSizes
    };
    // Asked before every picture, on the capture thread, so a change of
    // camera or size applies to the running capture.
    using CameraSource = std::function<Camera()>;

    // Without a source: the device's selected camera at its size.
    // `adjustment` and `captions` (each may be null, else outlives the
    // capture): the filters and colours, then the caption lines, applied to
    // every picture before it is shown or encoded.
    explicit CameraCapture(CRtmpVideoDevice& device, CameraSource source = {},
                           const VideoAdjustment* adjustment = nullptr, CaptionOverlay* captions = nullptr);
    // Pictures that are not a camera's (the screen): each call fills 24-bit
    // RGB rows and their size, false when there is no picture now. Made on the
    // capture thread, which then owns it.
    using PictureReader = std::function<bool(std::vector<uint8_t>& rgb, int* width, int* height)>;
    using PictureSource = std::function<PictureReader()>;
    CameraCapture(CRtmpVideoDevice& device, PictureSource pictures);
    ~CameraCapture(); // Stop()
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    // Null removes it; returns once no picture is handed to the old window.
    void SetPreview(IMediaWindow* window);
    IMediaWindow* Preview();
    void StartPublish(FlvVideoEncoder::Codec codec, TagSink sink);
    // Returns once the sink is no longer called.
    void StopPublish();
    bool IsPublishing();
    bool IsIdle();
    int SendKbps() { return m_sent.Kbps(); }
    // A shared media file's pictures instead of the camera's while set; null
    // gives the camera back. Returns once the old reader is no longer called.
    void SetOverride(PictureReader reader);
    uint64_t FramesCaptured() const { return m_frames.load(); }
    void Stop();

private:
    void Run();
    void Publish(const std::vector<uint8_t>& rgb, int width, int height, int fps, uint32_t timeMs);

    CRtmpVideoDevice& m_device;
    CameraSource m_source;
    PictureSource m_pictures;
    const VideoAdjustment* m_adjustment;
    CaptionOverlay* m_captions;
    VideoFilterGraph m_filters; // the capture thread's
    // The capture thread's video4linux camera while one is captured.
    V4l2Capture m_camera;
    std::string m_cameraPath;
    int m_cameraSize = -1;
    int m_cameraFps = 0;
    std::chrono::steady_clock::time_point m_cameraRetry{};
    bool GrabCamera(const std::string& path, int sizeIndex, int fps, std::vector<uint8_t>& rgb);

    std::mutex m_previewMutex;
    IMediaWindow* m_preview = nullptr;
    std::vector<uint32_t> m_previewPixels;

    std::mutex m_publishMutex;
    TagSink m_sink;
    FlvVideoEncoder::Codec m_codec = FlvVideoEncoder::Codec::Flv1;
    FlvVideoEncoder m_encoder;
    int m_encoderFps = 0;
    int m_encoderKbps = -1;
    std::vector<FlvVideoTag> m_tags;

    std::mutex m_overrideMutex;
    PictureReader m_override;

    std::mutex m_stopMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::atomic<uint64_t> m_frames{0};
    BitrateMeter m_sent;
    std::thread m_thread;
};
