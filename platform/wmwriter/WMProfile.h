#pragma once
// A writer profile: a name and its streams, numbered from 1 in the order added.

#include "WMResults.h"
#include "WMStreamConfig.h"

#include <string>
#include <vector>

class WMProfile
{
public:
    void SetName(const std::string& name) { m_name = name; }
    const std::string& Name() const { return m_name; }

    // A video stream of the wmv1 codec. Odd sizes are rounded down to even, as
    // the codec needs. E_INVALIDARG for a size, rate or bit rate it cannot take.
    HRESULT AddVideoStream(int streamNumber, const std::string& name, int bitrate, bool vbr,
                           int vbrQuality, int width, int height, int fps, int64_t maxKeyFrameSpacing);
    // A wmav2 stream at 32 kbit/s of the given sample rate and channels.
    HRESULT AddAudioStream(int streamNumber, const std::string& name, int samplesPerSecond, int channels);

    const std::vector<WMStreamConfig>& Streams() const { return m_streams; }

    static constexpr int kAudioBitrate = 32000;

private:
    HRESULT Add(const WMStreamConfig& stream);

    std::string m_name;
    std::vector<WMStreamConfig> m_streams;
};
