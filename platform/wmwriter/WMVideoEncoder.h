#pragma once
// One video input: the caller's frames converted to YUV 4:2:0 and encoded as
// wmv1. Packets keep the sample times they were given.

#include "WMEncodedPacket.h"
#include "WMInputFormat.h"
#include "WMResults.h"
#include "WMStreamConfig.h"
#include "WMWriterTimings.h"

#include <cstdint>
#include <deque>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct SwsContext;

class WMVideoEncoder
{
public:
    WMVideoEncoder() = default;
    ~WMVideoEncoder();
    WMVideoEncoder(const WMVideoEncoder&) = delete;
    WMVideoEncoder& operator=(const WMVideoEncoder&) = delete;

    // Accepts the frame formats the codec path converts; NS_E_INVALID_INPUT_FORMAT otherwise.
    static bool Accepts(const WMInputFormat& format);

    HRESULT Open(const WMStreamConfig& stream, const WMInputFormat& input);
    const AVCodecContext* Context() const { return m_codec; }

    // A frame of exactly the input's frame size; the encoded packets are appended.
    HRESULT Encode(const uint8_t* data, uint32_t length, int64_t time, bool cleanPoint,
                   std::vector<WMEncodedPacket>& packets, WMWriterTimings& timings);
    HRESULT Flush(std::vector<WMEncodedPacket>& packets, WMWriterTimings& timings);

private:
    HRESULT Drain(std::vector<WMEncodedPacket>& packets);

    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    WMInputFormat m_input;
    uint32_t m_palette[256] {};
    int64_t m_nextIndex = 0;
    int64_t m_lastTime = -1;
    int64_t m_frameDuration = 0;
    // Sample times of frames handed to the codec, oldest first (the codec keeps
    // the order and makes one packet per frame).
    std::deque<int64_t> m_times;
};
