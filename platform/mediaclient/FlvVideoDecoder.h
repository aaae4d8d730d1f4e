#pragma once
// Decodes FLV video tag bodies (whatever FFmpeg decodes from FLV: H.264 with
// its AVC sequence header, FLV1, VP6, screen video) into 32-bit pixels,
// scaled to fit a box keeping the aspect, and turned by quarter turns.
// Hostile input (bad headers, cut units, pictures over 4096 x 2304) only
// loses pictures.

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

struct VideoPicture {
    std::vector<uint32_t> pixels; // 0xFFRRGGBB, width x height, no padding
    int width = 0;
    int height = 0;
};

class FlvVideoDecoder
{
public:
    static constexpr int kMaxWidth = 4096;
    static constexpr int kMaxHeight = 2304;

    FlvVideoDecoder() = default;
    ~FlvVideoDecoder();
    FlvVideoDecoder(const FlvVideoDecoder&) = delete;
    FlvVideoDecoder& operator=(const FlvVideoDecoder&) = delete;

    // The box the picture is scaled into (0 x 0: its own size).
    void SetTargetSize(int width, int height);
    // Quarter turns clockwise, 0-3.
    void SetQuarterTurns(int turns);
    // One tag body; true with `picture` filled when it completed a picture.
    bool Decode(const std::string& body, VideoPicture& picture);
    // Size of the last decoded picture before scaling.
    int SourceWidth() const { return m_sourceWidth; }
    int SourceHeight() const { return m_sourceHeight; }

    // The size a source picture gets inside a box, keeping its aspect (even, at least 2).
    static void FitInto(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight, int& width, int& height);
    static void Rotate(VideoPicture& picture, int quarterTurns);

private:
    bool OpenDecoder(int codecId, const std::string& extradata);
    void CloseDecoder();
    bool Convert(VideoPicture& picture);

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scale = nullptr;
    int m_codec = -1;         // the FLV codec id the decoder is open for
    std::string m_avcConfig;  // the AVC sequence header it was opened with
    int m_targetWidth = 0;
    int m_targetHeight = 0;
    int m_quarterTurns = 0;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
};
