/*
 * Builds the list of streams a writer will produce. The two public methods fill in a stream
 * description, check the ranges of their own kind and pass it to Add, which checks the stream
 * number and stores it. A refused stream leaves the list unchanged.
 */
#include "WMProfile.h"

#include <algorithm>

namespace {
// The codec's frame rate field and the recorder's timer both stop at these.
constexpr int kMaxFps = 100;
constexpr int kMaxSide = 8192;
}

HRESULT WMProfile::AddVideoStream(int streamNumber, const std::string& name, int bitrate, bool vbr,
                                  int vbrQuality, int width, int height, int fps,
                                  int64_t maxKeyFrameSpacing)
{
    WMStreamConfig stream;
    stream.kind = WMStreamKind::Video;
    stream.streamNumber = streamNumber;
    stream.name = name;
    stream.bitrate = bitrate;
    stream.vbr = vbr;
    stream.vbrQuality = vbrQuality;
    // Rounds odd sizes down to even ones, so 641 becomes 640. The range check below sees the
    // rounded size, so a width of 1 becomes 0 and is refused.
    stream.width = width & ~1;
    stream.height = height & ~1;
    stream.fps = fps;
    stream.maxKeyFrameSpacing = maxKeyFrameSpacing;
    if (stream.width < 2 || stream.height < 2 || stream.width > kMaxSide || stream.height > kMaxSide
        || fps < 1 || fps > kMaxFps || bitrate <= 0 || maxKeyFrameSpacing <= 0)
        return E_INVALIDARG;
    return Add(stream);
}

HRESULT WMProfile::AddAudioStream(int streamNumber, const std::string& name, int samplesPerSecond, int channels)
{
    WMStreamConfig stream;
    stream.kind = WMStreamKind::Audio;
    stream.streamNumber = streamNumber;
    stream.name = name;
    stream.bitrate = kAudioBitrate;
    stream.samplesPerSecond = samplesPerSecond;
    stream.channels = channels;
    if (samplesPerSecond < 8000 || samplesPerSecond > 48000 || channels < 1 || channels > 2)
        return E_INVALIDARG;
    return Add(stream);
}

HRESULT WMProfile::Add(const WMStreamConfig& stream)
{
    const bool taken = std::any_of(m_streams.begin(), m_streams.end(),
        [&](const WMStreamConfig& other) { return other.streamNumber == stream.streamNumber; });
    // Numbers are shared by sound and video, so a sound stream cannot reuse a video stream's
    // number.
    if (taken || stream.streamNumber < 1 || stream.streamNumber > 63)
        return E_INVALIDARG;
    m_streams.push_back(stream);
    return S_OK;
}
