/*
 * Decodes FLV video tag bodies and delivers scaled, turned 32-bit pictures. Decode splits the tag
 * header from the payload, opens the FFmpeg decoder when the codec or the AVC configuration
 * changes, and feeds it one packet per tag. Convert then scales each decoded frame into the target
 * box, closes up its rows and hands it to Rotate. The decoder keeps reference pictures between
 * tags, so tags must come in stream order. Target size and turns can change at any time between
 * tags and apply from the next converted picture.
 */
#include "FlvVideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFlvCodecVp6 = 4;
constexpr int kFlvCodecVp6Alpha = 5;
constexpr int kFlvCodecAvc = 7;
// Pixels libswscale's vector code writes at a time (64 bytes of 32-bit pixels).
constexpr int kScaleBlock = 16;

// The FFmpeg decoder of an FLV video codec id.
AVCodecID DecoderOf(int flvCodec)
{
    switch (flvCodec) {
    case 2: return AV_CODEC_ID_FLV1;
    case 3: return AV_CODEC_ID_FLASHSV;
    case kFlvCodecVp6: return AV_CODEC_ID_VP6F;
    case kFlvCodecVp6Alpha: return AV_CODEC_ID_VP6A;
    case 6: return AV_CODEC_ID_FLASHSV2;
    case kFlvCodecAvc: return AV_CODEC_ID_H264;
    default: return AV_CODEC_ID_NONE;
    }
}

} // namespace

FlvVideoDecoder::~FlvVideoDecoder()
{
    CloseDecoder();
    // The scaler is not part of CloseDecoder: it depends on picture sizes and pixel format, so it
    // can outlive a change of codec.
    sws_freeContext(m_scale);
}

// Negative sides become 0, and a box with a zero side makes FitInto keep the source size.
void FlvVideoDecoder::SetTargetSize(int width, int height)
{
    m_targetWidth = std::clamp(width, 0, kMaxWidth);
    m_targetHeight = std::clamp(height, 0, kMaxHeight);
}

// The remainder of a negative number is negative in C++, so 4 is added: -1 gives (-1 + 4) % 4 = 3,
// one turn anticlockwise.
void FlvVideoDecoder::SetQuarterTurns(int turns) { m_quarterTurns = ((turns % 4) + 4) % 4; }

void FlvVideoDecoder::CloseDecoder()
{
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    m_codec = -1;
}

bool FlvVideoDecoder::OpenDecoder(int codecId, const std::string& extradata)
{
    CloseDecoder();
    const AVCodec* decoder = avcodec_find_decoder(DecoderOf(codecId));
    if (decoder == nullptr) return false;
    m_context = avcodec_alloc_context3(decoder);
    // Lets libavcodec refuse a picture by its area. Convert still checks each side, since 9000 x
    // 1000 has fewer pixels than 4096 x 2304.
    m_context->max_pixels = int64_t(kMaxWidth) * kMaxHeight;
    // Frame threading would hold pictures back for several tags.
    m_context->thread_count = 1;
    if (!extradata.empty()) {
        // The zeroed padding is required by FFmpeg, and the context frees this buffer itself.
        m_context->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(m_context->extradata, extradata.data(), extradata.size());
        m_context->extradata_size = int(extradata.size());
    }
    if (avcodec_open2(m_context, decoder, nullptr) < 0) {
        CloseDecoder();
        return false;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    m_codec = codecId;
    return true;
}

bool FlvVideoDecoder::Decode(const std::string& body, VideoPicture& picture)
{
    if (body.size() < 2) return false;
    // 0x17 is a key frame (1) of codec 7, 0x27 an inter frame (2) of the same codec.
    const int frameType = uint8_t(body[0]) >> 4;
    const int codec = uint8_t(body[0]) & 0x0F;
    if (frameType == 5) return false; // video info / command frame
    size_t offset = 1;
    if (codec == kFlvCodecAvc) {
        if (body.size() < 5) return false;
        const int packetType = uint8_t(body[1]);
        // The header byte, the packet type and three bytes of composition time, which is not used
        // here.
        offset = 5;
        if (packetType == 0) {
            // A configuration record: version 1 and room for its fixed fields.
            const std::string config = body.substr(5);
            if (config.size() < 7 || config[0] != 1) return false;
            // Senders may repeat the header; reopening for an unchanged one would lose the
            // reference pictures. After a failed open m_codec is -1, so the same record is tried
            // again.
            if (config != m_avcConfig || m_codec != codec) {
                m_avcConfig = config;
                OpenDecoder(codec, config);
            }
            return false;
        }
        if (packetType != 1 || m_codec != codec) return false; // no header yet, or end of sequence
    } else {
        if (DecoderOf(codec) == AV_CODEC_ID_NONE) return false;
        // VP6 and VP6A tags start with a byte of crop adjustment, which the
        // decoder takes as its extradata; VP6A's alpha offset that follows is
        // the decoder's own input.
        const bool vp6 = codec == kFlvCodecVp6 || codec == kFlvCodecVp6Alpha;
        if (vp6) offset = 2;
        // The crop byte of the tag that opens the decoder is the one that counts; on later tags it
        // is just skipped.
        if (m_codec != codec && !OpenDecoder(codec, vp6 ? body.substr(1, 1) : std::string())) return false;
    }
    if (m_context == nullptr || body.size() <= offset) return false;
    const size_t size = body.size() - offset;
    if (av_new_packet(m_packet, int(size)) < 0) return false;
    std::memcpy(m_packet->data, body.data() + offset, size);
    m_packet->flags = frameType == 1 ? AV_PKT_FLAG_KEY : 0;
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
    bool got = false;
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        // Convert stands first so that it runs for each frame even when `got` is already true; the
        // last picture converted is the one returned.
        got = Convert(picture) || got;
        av_frame_unref(m_frame);
    }
    return got;
}

// Compares the aspects by cross-multiplying in 64 bits. For 1920 x 1080 in a 640 x 640 box, 1920 *
// 640 exceeds 640 * 1080, so the width fills the box and the height is 1080 * 640 / 1920 = 360.
// The source sides are divisors and must be positive.
void FlvVideoDecoder::FitInto(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight, int& width, int& height)
{
    if (boxWidth <= 0 || boxHeight <= 0) {
        width = sourceWidth;
        height = sourceHeight;
    } else if (int64_t(sourceWidth) * boxHeight > int64_t(boxWidth) * sourceHeight) {
        width = boxWidth;
        height = int(int64_t(sourceHeight) * boxWidth / sourceWidth);
    } else {
        height = boxHeight;
        width = int(int64_t(sourceWidth) * boxHeight / sourceHeight);
    }
    // Rounds down to even, so 853 becomes 852; a very thin source could otherwise end up with a
    // side of 0.
    width = std::max(2, width & ~1);
    height = std::max(2, height & ~1);
}

bool FlvVideoDecoder::Convert(VideoPicture& picture)
{
    const int w = m_frame->width;
    const int h = m_frame->height;
    if (w <= 0 || h <= 0 || w > kMaxWidth || h > kMaxHeight) return false;
    m_sourceWidth = w;
    m_sourceHeight = h;
    // A turned picture fills the box turned with it.
    const bool sideways = m_quarterTurns % 2 == 1;
    int width = 0, height = 0;
    FitInto(w, h, sideways ? m_targetHeight : m_targetWidth, sideways ? m_targetWidth : m_targetHeight, width, height);
    // Returns the same context while the parameters match, and otherwise frees it and makes
    // another, so the result must replace m_scale.
    m_scale = sws_getCachedContext(m_scale, w, h, AVPixelFormat(m_frame->format), width, height, AV_PIX_FMT_RGB32,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (m_scale == nullptr) return false;
    // libswscale's vector code writes rows in whole blocks of kScaleBlock
    // pixels: with rows packed tight it wrote past the end of the picture
    // (and left the last pixels of a row unwritten). Scale into rows padded to
    // whole blocks, then close the rows up in place.
    const int stride = (width + kScaleBlock - 1) / kScaleBlock * kScaleBlock;
    picture.pixels.resize(size_t(stride) * size_t(height));
    picture.width = width;
    picture.height = height;
    uint8_t* target[4] = {reinterpret_cast<uint8_t*>(picture.pixels.data()), nullptr, nullptr, nullptr};
    const int targetStride[4] = {stride * 4, 0, 0, 0};
    sws_scale(m_scale, m_frame->data, m_frame->linesize, 0, h, target, targetStride);
    if (stride != width) {
        // Row 0 is already in place. Going upwards, a row lands before the start of the rows still
        // to be moved, though it may overlap its own old place, hence memmove.
        for (int y = 1; y < height; ++y)
            std::memmove(&picture.pixels[size_t(y) * width], &picture.pixels[size_t(y) * stride], size_t(width) * 4);
    }
    picture.pixels.resize(size_t(width) * size_t(height));
    // Forces full opacity, so any alpha from the stream is dropped.
    for (uint32_t& pixel : picture.pixels) pixel |= 0xFF000000u;
    if (m_quarterTurns != 0) Rotate(picture, m_quarterTurns);
    return true;
}

// Public and usable without a decoder, so it normalises the turns itself. It expects width x
// height pixels without padding.
void FlvVideoDecoder::Rotate(VideoPicture& picture, int quarterTurns)
{
    quarterTurns = ((quarterTurns % 4) + 4) % 4;
    if (quarterTurns == 0) return;
    const int w = picture.width;
    const int h = picture.height;
    std::vector<uint32_t> turned(picture.pixels.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t pixel = picture.pixels[size_t(y) * w + x];
            switch (quarterTurns) {
            // For odd turns the new rows are h pixels long. In a 3 x 2 picture the top left pixel
            // goes to 0 * 2 + (2 - 1 - 0) = 1, the right end of the new top row.
            case 1: turned[size_t(x) * h + (h - 1 - y)] = pixel; break;        // clockwise
            case 2: turned[size_t(h - 1 - y) * w + (w - 1 - x)] = pixel; break;
            default: turned[size_t(w - 1 - x) * h + y] = pixel; break;         // anticlockwise
            }
        }
    }
    picture.pixels.swap(turned);
    if (quarterTurns != 2) std::swap(picture.width, picture.height);
}
