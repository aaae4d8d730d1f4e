#pragma once
// Encodes the microphone's 16 kHz mono samples into FLV audio tag bodies:
// Speex wideband (one 20 ms frame a tag, as Flash players expect), or AAC
// (audio mode 1) with its AudioSpecificConfig sequence header first. Frames
// of any length go in; the codec's own frame length is collected inside.

#include <cstdint>
#include <string>
#include <vector>

struct AVAudioFifo;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

struct FlvAudioTag {
    std::string body;
    uint32_t timeMs = 0;
};

class FlvAudioEncoder
{
public:
    enum class Codec { Speex, Aac };

    FlvAudioEncoder() = default;
    ~FlvAudioEncoder();
    FlvAudioEncoder(const FlvAudioEncoder&) = delete;
    FlvAudioEncoder& operator=(const FlvAudioEncoder&) = delete;

    bool Open(Codec codec);
    void Close();
    bool IsOpen() const { return m_context != nullptr; }
    Codec GetCodec() const { return m_codec; }
    // The AAC sequence header tag body; empty for Speex.
    const std::string& SequenceHeader() const { return m_sequenceHeader; }
    // Appends the tags that `count` more samples completed.
    bool Encode(const int16_t* samples, size_t count, std::vector<FlvAudioTag>& tags);

private:
    bool Drain(std::vector<FlvAudioTag>& tags);

    Codec m_codec = Codec::Speex;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwrContext* m_convert = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    int64_t m_nextPts = 0;
    std::string m_sequenceHeader;
};
