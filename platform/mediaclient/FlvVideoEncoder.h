#pragma once
// Encodes RGB24 pictures into FLV video tag bodies: H.264 (libx264, baseline,
// no B-frames, zero latency) with its AVC sequence header, or FLV1 (Sorenson
// H.263). A keyframe every two seconds, so late players start soon.

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

struct FlvVideoTag {
    std::string body;
    uint32_t timeMs = 0;
    bool keyframe = false;
};

class FlvVideoEncoder
{
public:
    enum class Codec { Flv1, H264 };

    FlvVideoEncoder() = default;
    ~FlvVideoEncoder();
    FlvVideoEncoder(const FlvVideoEncoder&) = delete;
    FlvVideoEncoder& operator=(const FlvVideoEncoder&) = delete;

    // kbps 0 lets the encoder choose. False (with Error) when the codec does not open.
    bool Open(Codec codec, int width, int height, int fps, int kbps);
    void Close();
    bool IsOpen() const { return m_context != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The AVC sequence header tag body; empty for FLV1.
    const std::string& SequenceHeader() const { return m_sequenceHeader; }
    // One picture of Width x Height RGB24 pixels; the tags it gave are appended.
    bool Encode(const uint8_t* rgb24, uint32_t timeMs, std::vector<FlvVideoTag>& tags);
    const std::string& Error() const { return m_error; }

    // Annex B H.264 (start codes) to the length-prefixed form FLV carries,
    // without parameter sets and delimiters; and the AVC configuration record
    // of a parameter set pair. Empty when the input has none.
    static std::string AnnexBToLengthPrefixed(const uint8_t* data, size_t size);
    static std::string AvcConfigurationRecord(const uint8_t* annexB, size_t size);

private:
    bool Drain(std::vector<FlvVideoTag>& tags);

    Codec m_codec = Codec::H264;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scale = nullptr;
    // The caller's picture with room after it for libswscale's whole-block reads.
    std::vector<uint8_t> m_source;
    int m_width = 0;
    int m_height = 0;
    std::string m_sequenceHeader;
    std::string m_error;
};
