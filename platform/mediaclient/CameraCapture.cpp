/*
 * Runs one thread that takes a picture per frame interval, from the override reader if set, else
 * from the picture source, else from a camera. Each picture passes through the filters and
 * captions, then to the preview window and, while a sink is set, through the encoder to that sink.
 * Preview, publish, override and stop state each have a mutex of their own, held by the thread
 * while it uses them, so a setter waits for a call in progress. The window, sink and reader must
 * therefore not call back into their own setter from within such a call.
 */
#include "CameraCapture.h"

#include "CRtmpVideoDevice.h"
#include "CaptionOverlay.h"
#include "IMediaWindow.h"
#include "VideoAdjustment.h"
#include "VideoSizeTable.h"

#include <chrono>

// m_thread is declared last, so the other members exist before Run starts to use them.
CameraCapture::CameraCapture(CRtmpVideoDevice& device, CameraSource source, const VideoAdjustment* adjustment,
                             CaptionOverlay* captions)
    : m_device(device)
    , m_source(std::move(source))
    , m_adjustment(adjustment)
    , m_captions(captions)
    , m_thread([this] { Run(); })
{
}

CameraCapture::CameraCapture(CRtmpVideoDevice& device, PictureSource pictures)
    : m_device(device)
    , m_pictures(std::move(pictures))
    , m_adjustment(nullptr)
    , m_captions(nullptr)
    , m_thread([this] { Run(); })
{
}

CameraCapture::~CameraCapture() { Stop(); }

void CameraCapture::SetPreview(IMediaWindow* window)
{
    std::lock_guard lock(m_previewMutex);
    m_preview = window;
}

IMediaWindow* CameraCapture::Preview()
{
    std::lock_guard lock(m_previewMutex);
    return m_preview;
}

void CameraCapture::StartPublish(FlvVideoEncoder::Codec codec, TagSink sink)
{
    std::lock_guard lock(m_publishMutex);
    m_codec = codec;
    m_sink = std::move(sink);
    m_encoder.Close(); // the next picture opens it and sends the sequence header
}

void CameraCapture::StopPublish()
{
    std::lock_guard lock(m_publishMutex);
    m_sink = nullptr;
    m_encoder.Close();
}

bool CameraCapture::IsPublishing()
{
    std::lock_guard lock(m_publishMutex);
    return static_cast<bool>(m_sink);
}

bool CameraCapture::IsIdle() { return Preview() == nullptr && !IsPublishing(); }

void CameraCapture::SetOverride(PictureReader reader)
{
    std::lock_guard lock(m_overrideMutex);
    m_override = std::move(reader);
}

void CameraCapture::Stop()
{
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // joinable() is false after the first join, so the destructor can follow an explicit Stop.
    if (m_thread.joinable()) m_thread.join();
}

void CameraCapture::Run()
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto next = start;
    uint64_t number = 0;
    PictureReader pictures = m_pictures ? m_pictures() : PictureReader{};
    for (;;) {
        {
            std::unique_lock lock(m_stopMutex);
            if (m_wake.wait_until(lock, next, [this] { return m_stopping; })) return;
        }
        const int fps = m_device.GetFrameRate();
        // 30 fps gives 33333 microseconds; a rate of zero or less counts as one picture a second.
        // The step comes before the picture is taken, so each `continue` below still waits for the
        // next slot.
        next += std::chrono::microseconds(1000000 / (fps > 0 ? fps : 1));
        // Behind by more than a frame (a slow machine): take the next picture now, skip none twice.
        if (Clock::now() > next) next = Clock::now();
        std::vector<uint8_t> rgb;
        VideoSize size {};
        bool overridden = false;
        {
            std::lock_guard lock(m_overrideMutex);
            if (m_override) {
                overridden = true;
                // A set reader with no picture skips the frame; the camera does not fill in for
                // it.
                if (!m_override(rgb, &size.width, &size.height)) continue;
            }
        }
        if (overridden) {
        } else if (pictures) {
            if (!pictures(rgb, &size.width, &size.height)) continue;
        } else {
            const Camera camera = m_source ? m_source() : Camera{m_device.GetCurrentCameraIndex(), m_device.GetVideoSize()};
            const int sizeIndex = camera.sizeIndex;
            // An unknown size index falls back to the first table entry.
            size = IsVideoSizeIndex(sizeIndex) ? kVideoSizes[size_t(sizeIndex)] : kVideoSizes[0];
            const std::string path = m_device.GetCameraPath(camera.index);
            if (path.empty())
                rgb = m_device.RenderCamera(camera.index, sizeIndex, number);
            else
                GrabCamera(path, IsVideoSizeIndex(sizeIndex) ? sizeIndex : 0, fps, rgb);
        }
        // A GrabCamera that fails before reading leaves rgb empty, which shows here as a wrong
        // length.
        if (rgb.size() != size_t(size.width) * size_t(size.height) * 3) continue; // no picture from this camera
        // Captions come after the filters, so the filters leave their colours alone.
        if (m_adjustment != nullptr) m_filters.Apply(m_adjustment->Description(), rgb, size.width, size.height);
        if (m_captions != nullptr) m_captions->Blend(rgb, size.width, size.height);
        // Time runs from the start of the capture, not of the publish, so a later publish begins
        // above zero.
        const uint32_t timeMs = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        ++number;
        m_frames = number;
        {
            std::lock_guard lock(m_previewMutex);
            if (m_preview != nullptr) {
                m_previewPixels.resize(size_t(size.width) * size_t(size.height));
                // Bytes 1, 2, 3 become 0xFF010203, an opaque pixel.
                for (size_t i = 0; i < m_previewPixels.size(); ++i)
                    m_previewPixels[i] = 0xFF000000u | uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 |
                                         rgb[i * 3 + 2];
                m_preview->PresentVideoFrame(m_previewPixels.data(), size.width, size.height, size.width * 4);
            }
        }
        Publish(rgb, size.width, size.height, fps, timeMs);
    }
}

bool CameraCapture::GrabCamera(const std::string& path, int sizeIndex, int fps, std::vector<uint8_t>& rgb)
{
    const auto now = std::chrono::steady_clock::now();
    if (path != m_cameraPath || sizeIndex != m_cameraSize || fps != m_cameraFps) {
        m_camera.Close();
        m_cameraPath = path;
        m_cameraSize = sizeIndex;
        m_cameraFps = fps;
        // A retry time of now lets a newly chosen camera open at once, whatever wait the old one
        // had left.
        m_cameraRetry = now;
    }
    if (!m_camera.IsOpen()) {
        // A camera that is gone or busy is tried again every two seconds.
        if (now < m_cameraRetry) return false;
        const VideoSize size = kVideoSizes[size_t(sizeIndex)];
        if (!m_camera.Open(path, size.width, size.height, fps)) {
            m_cameraRetry = now + std::chrono::seconds(2);
            return false;
        }
    }
    if (m_camera.Read(rgb)) return true;
    m_camera.Close();
    m_cameraRetry = now + std::chrono::seconds(2);
    return false;
}

void CameraCapture::Publish(const std::vector<uint8_t>& rgb, int width, int height, int fps, uint32_t timeMs)
{
    std::lock_guard lock(m_publishMutex);
    if (!m_sink) return;
    const int kbps = m_device.GetBitrate();
    // Sizes are compared after rounding down to even: 321 x 241 is matched against 320 x 240, or
    // an odd picture would reopen the encoder every time.
    if (!m_encoder.IsOpen() || m_encoder.Width() != (width & ~1) || m_encoder.Height() != (height & ~1) ||
        m_encoderFps != fps || m_encoderKbps != kbps) {
        if (!m_encoder.Open(m_codec, width, height, fps, kbps)) return;
        m_encoderFps = fps;
        m_encoderKbps = kbps;
        if (!m_encoder.SequenceHeader().empty()) {
            FlvVideoTag header;
            header.body = m_encoder.SequenceHeader();
            header.timeMs = timeMs;
            header.keyframe = true;
            m_sink(header);
        }
    }
    // The encoder takes even sizes: an odd last row or column is left out.
    const int evenWidth = m_encoder.Width();
    const uint8_t* pixels = rgb.data();
    std::vector<uint8_t> cropped;
    // Only an odd width needs a copy, since it changes the row length: at 321 pixels, 960 of every
    // 963 bytes are kept. An odd last row just goes unread at the end of the buffer.
    if (evenWidth != width) {
        cropped.resize(size_t(evenWidth) * size_t(m_encoder.Height()) * 3);
        for (int y = 0; y < m_encoder.Height(); ++y)
            std::copy_n(rgb.data() + size_t(y) * size_t(width) * 3, size_t(evenWidth) * 3,
                        cropped.data() + size_t(y) * size_t(evenWidth) * 3);
        pixels = cropped.data();
    }
    m_tags.clear();
    if (!m_encoder.Encode(pixels, timeMs, m_tags)) return;
    for (const FlvVideoTag& tag : m_tags) {
        m_sent.Add(tag.body.size());
        m_sink(tag);
    }
}
