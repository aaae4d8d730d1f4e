#pragma once
// The sound input: 16-bit PCM re-cut to the wmav2 encoder's frame size. Sound
// time runs from the first sample's time by the samples encoded.

#include "WMEncodedPacket.h"
#include "WMInputFormat.h"
#include "WMResults.h"
#include "WMStreamConfig.h"
#include "WMWriterTimings.h"

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;

class WMAudioEncoder
{
public:
    WMAudioEncoder() = default;
    ~WMAudioEncoder();
    WMAudioEncoder(const WMAudioEncoder&) = delete;
    WMAudioEncoder& operator=(const WMAudioEncoder&) = delete;

    // 16-bit PCM of the stream's rate and channel count.
    static bool Accepts(const WMStreamConfig& stream, const WMInputFormat& format);

    HRESULT Open(const WMStreamConfig& stream, const WMInputFormat& input);
    const AVCodecContext* Context() const { return m_codec; }

    // Any number of whole sample frames (a trailing odd byte is ignored).
    HRESULT Encode(const uint8_t* data, uint32_t length, int64_t time,
                   std::vector<WMEncodedPacket>& packets, WMWriterTimings& timings);
    // The rest, padded with silence to one codec frame, and the codec's delay.
    HRESULT Flush(std::vector<WMEncodedPacket>& packets, WMWriterTimings& timings);

private:
    HRESULT EncodeFrame(bool last, std::vector<WMEncodedPacket>& packets, WMWriterTimings& timings);
    HRESULT Drain(std::vector<WMEncodedPacket>& packets);

    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    int m_channels = 0;
    std::vector<int16_t> m_pending; // interleaved samples not yet encoded
    bool m_started = false;
    int64_t m_firstSample = 0; // in samples, from the first sample's time
    int64_t m_samplesSent = 0;
    bool m_offsetKnown = false;
    int64_t m_ptsOffset = 0; // added to packet times, in samples
};
