#pragma once
// Decodes FLV audio tag bodies (whatever FFmpeg decodes from FLV: Speex, AAC
// with its sequence header, MP3, Nellymoser, PCM, G.711, ADPCM) into the
// client's 16 kHz mono samples. Hostile input only loses sound: a tag gives
// at most one second of samples, and a bad header leaves the stream silent
// until a good one comes.

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

class FlvAudioDecoder
{
public:
    static constexpr size_t kMaxSamplesPerTag = 16000;

    FlvAudioDecoder() = default;
    ~FlvAudioDecoder();
    FlvAudioDecoder(const FlvAudioDecoder&) = delete;
    FlvAudioDecoder& operator=(const FlvAudioDecoder&) = delete;

    // One tag body; the samples it gave are appended to `out`. False when it gave none.
    bool Decode(const std::string& body, std::vector<int16_t>& out);
    // The FFmpeg codec id of the open decoder (0 none).
    int CodecId() const;

private:
    bool OpenDecoder(uint8_t header, const std::string& extradata);
    void CloseDecoder();
    bool Convert(std::vector<int16_t>& out, size_t& made);

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwrContext* m_convert = nullptr;
    int m_convertFormat = -1;
    int m_convertRate = 0;
    int m_convertChannels = 0;
    int m_header = -1;       // the tag header byte the decoder is open for
    std::string m_aacConfig; // the AAC sequence header it was opened with
};
