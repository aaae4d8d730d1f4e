/*
 * Encodes RGB pictures into FLV video tags, as H.264 or FLV1. Open must succeed first and, for
 * H.264, also builds the sequence header a receiver needs before the first frame. Encode converts
 * a picture to YUV 4:2:0 and sends it to the encoder, and Drain wraps the packets that come out.
 * The encoder writes H.264 as Annex B with start codes while FLV carries lengths, so the static
 * helpers split the stream into NAL units and repack them.
 */
#include "FlvVideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr uint8_t kFlvCodecFlv1 = 2;
constexpr uint8_t kFlvCodecAvc = 7;
// More than libswscale's widest read past the last pixel.
constexpr size_t kSourcePadding = 64;

// NAL units of an Annex B buffer, without their start codes.
std::vector<std::pair<const uint8_t*, size_t>> SplitAnnexB(const uint8_t* data, size_t size)
{
    // The pointers refer into `data` and last only as long as it does. For example, 00 00 00 01 67
    // 42 00 00 01 68 gives the units 67 42 and 68; bytes before the first start code are skipped.
    std::vector<std::pair<const uint8_t*, size_t>> units;
    size_t i = 0;
    auto startCodeAt = [&](size_t at) {
        return at + 3 <= size && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1;
    };
    while (i < size && !startCodeAt(i)) ++i;
    // Each round begins with `i` on a start code and ends on the next one or at the end of the
    // data.
    while (i < size) {
        i += 3;
        const size_t begin = i;
        while (i < size && !startCodeAt(i)) ++i;
        size_t end = i;
        // A four-byte start code leaves a zero behind the unit before it.
        while (end > begin && data[end - 1] == 0 && i < size) --end;
        // Empty units are dropped, which is why the callers can read unit[0] unchecked.
        if (end > begin) units.emplace_back(data + begin, end - begin);
    }
    return units;
}

// Writes the low `bytes` bytes, highest first: 300 in two bytes is 01 2C.
void PutBigEndian(std::string& out, uint32_t value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(char((value >> shift) & 0xFF));
}

} // namespace

FlvVideoEncoder::~FlvVideoEncoder() { Close(); }

void FlvVideoEncoder::Close()
{
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    sws_freeContext(m_scale);
    // Unlike the FFmpeg calls above, sws_freeContext does not reset the pointer; without this a
    // second Close would free it twice.
    m_scale = nullptr;
    m_sequenceHeader.clear();
}

// The size is rounded down before it is checked, so 17 x 17 passes as 16 x 16. With `kbps` at 0 or
// below, FLV1 gets a fixed bit rate and H.264 keeps the encoder's default rate control.
bool FlvVideoEncoder::Open(Codec codec, int width, int height, int fps, int kbps)
{
    Close();
    // The codecs' progress notes would fill the program's stderr.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    m_codec = codec;
    // Both codecs want even sizes for 4:2:0.
    m_width = width & ~1;
    m_height = height & ~1;
    if (m_width < 16 || m_height < 16 || m_width > 4096 || m_height > 2304 || fps < 1) {
        m_error = "unusable picture size";
        return false;
    }
    const AVCodec* encoder = codec == Codec::H264 ? avcodec_find_encoder_by_name("libx264")
                                                  : avcodec_find_encoder(AV_CODEC_ID_FLV1);
    if (encoder == nullptr) {
        m_error = "no encoder for the codec";
        return false;
    }
    m_context = avcodec_alloc_context3(encoder);
    m_context->width = m_width;
    m_context->height = m_height;
    m_context->pix_fmt = AV_PIX_FMT_YUV420P;
    // Ticks are milliseconds, so Encode's time serves directly as pts and Drain's pts as tag time.
    m_context->time_base = AVRational{1, 1000};
    m_context->framerate = AVRational{fps, 1};
    // A key frame at least every two seconds at the nominal rate: 15 fps gives 30 frames.
    m_context->gop_size = fps * 2;
    // Without B-frames, packets come out in display order, so the composition time in the AVC tags
    // can stay 0.
    m_context->max_b_frames = 0;
    m_context->thread_count = 1;
    if (kbps > 0) {
        m_context->bit_rate = int64_t(kbps) * 1000;
        m_context->rc_max_rate = m_context->bit_rate;
        // The rate buffer holds one second at the full bit rate, which limits how large a burst
        // such as a key frame can be.
        m_context->rc_buffer_size = int(m_context->bit_rate);
    } else if (codec == Codec::Flv1) {
        m_context->bit_rate = 800000;
    }
    if (codec == Codec::H264) {
        // Puts the SPS and PPS into extradata, from which the sequence header is built once the
        // encoder is open.
        m_context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(m_context->priv_data, "preset", "ultrafast", 0);
        // Turns off lookahead and frame delay, so a picture's packet comes out in the same Encode
        // call.
        av_opt_set(m_context->priv_data, "tune", "zerolatency", 0);
        av_opt_set(m_context->priv_data, "profile", "baseline", 0);
    }
    if (avcodec_open2(m_context, encoder, nullptr) < 0) {
        m_error = "the encoder does not open";
        Close();
        return false;
    }
    if (codec == Codec::H264) {
        const std::string record = AvcConfigurationRecord(m_context->extradata, size_t(m_context->extradata_size));
        if (record.empty()) {
            m_error = "the encoder gave no parameter sets";
            Close();
            return false;
        }
        // Frame type 1 with codec 7, packet type 0 for a configuration, then three zero bytes of
        // composition time.
        m_sequenceHeader = std::string{char(0x10 | kFlvCodecAvc), 0, 0, 0, 0} + record;
    }
    m_frame = av_frame_alloc();
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = m_width;
    m_frame->height = m_height;
    m_packet = av_packet_alloc();
    if (av_frame_get_buffer(m_frame, 0) < 0) {
        m_error = "out of memory";
        Close();
        return false;
    }
    // Source and target sizes are equal, so this changes the pixel format and not the size.
    m_scale = sws_getContext(m_width, m_height, AV_PIX_FMT_RGB24, m_width, m_height, AV_PIX_FMT_YUV420P,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
    return m_scale != nullptr;
}

// `rgb24` must hold rows packed at the rounded size: opened at 641 x 480, it is read as 640 * 3
// bytes a row. Times should rise from call to call, as they become the encoder's timestamps.
bool FlvVideoEncoder::Encode(const uint8_t* rgb24, uint32_t timeMs, std::vector<FlvVideoTag>& tags)
{
    if (m_context == nullptr || rgb24 == nullptr) return false;
    // The encoder may keep the previous picture as a reference, and its buffer must not be
    // overwritten.
    if (av_frame_make_writable(m_frame) < 0) return false;
    // libswscale's vector code reads rows in whole 16-byte blocks, up to 16
    // bytes past the end of a tightly packed picture: it reads a copy with
    // room after it instead of the caller's buffer.
    const size_t bytes = size_t(m_width) * size_t(m_height) * 3;
    m_source.resize(bytes + kSourcePadding);
    std::memcpy(m_source.data(), rgb24, bytes);
    const uint8_t* source[1] = {m_source.data()};
    const int sourceStride[1] = {m_width * 3};
    sws_scale(m_scale, source, sourceStride, 0, m_height, m_frame->data, m_frame->linesize);
    m_frame->pts = timeMs;
    if (avcodec_send_frame(m_context, m_frame) < 0) return false;
    return Drain(tags);
}

bool FlvVideoEncoder::Drain(std::vector<FlvVideoTag>& tags)
{
    for (;;) {
        const int got = avcodec_receive_packet(m_context, m_packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        FlvVideoTag tag;
        tag.keyframe = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
        tag.timeMs = uint32_t(m_packet->pts);
        // The frame type sits in the upper four bits: 1 for a key frame, 2 for an inter frame. The
        // codec id is OR-ed in below it.
        const char kind = char(tag.keyframe ? 0x10 : 0x20);
        if (m_codec == Codec::H264) {
            const std::string units = AnnexBToLengthPrefixed(m_packet->data, size_t(m_packet->size));
            // A packet holding nothing but skipped units leaves the body empty, and the check
            // below then drops the tag.
            if (!units.empty()) tag.body = std::string{char(kind | kFlvCodecAvc), 1, 0, 0, 0} + units;
        } else {
            tag.body.assign(1, char(kind | kFlvCodecFlv1));
            tag.body.append(reinterpret_cast<const char*>(m_packet->data), size_t(m_packet->size));
        }
        av_packet_unref(m_packet);
        if (!tag.body.empty()) tags.push_back(std::move(tag));
    }
}

// Puts a four-byte length in place of each start code, the length size that AvcConfigurationRecord
// announces. Null or unit-free data gives an empty string.
std::string FlvVideoEncoder::AnnexBToLengthPrefixed(const uint8_t* data, size_t size)
{
    std::string out;
    if (data == nullptr) return out;
    for (const auto& [unit, length] : SplitAnnexB(data, size)) {
        // The low five bits are the NAL unit type: 0x67 gives 7, an SPS, and 0x65 gives 5, a slice
        // of a key picture.
        const int type = unit[0] & 0x1F;
        if (type == 7 || type == 8 || type == 9) continue; // in the sequence header, or not needed
        PutBigEndian(out, uint32_t(length), 4);
        out.append(reinterpret_cast<const char*>(unit), length);
    }
    return out;
}

// Builds the AVC configuration record from the first usable SPS and PPS, and returns an empty
// string when either is missing, which Open treats as a failure.
std::string FlvVideoEncoder::AvcConfigurationRecord(const uint8_t* annexB, size_t size)
{
    if (annexB == nullptr) return {};
    const uint8_t* sps = nullptr;
    const uint8_t* pps = nullptr;
    size_t spsSize = 0, ppsSize = 0;
    for (const auto& [unit, length] : SplitAnnexB(annexB, size)) {
        const int type = unit[0] & 0x1F;
        // Bytes 1 to 3 of the SPS are copied into the record, so it needs at least four; the upper
        // limit is what a two-byte length can express.
        if (type == 7 && sps == nullptr && length >= 4 && length <= 0xFFFF) sps = unit, spsSize = length;
        if (type == 8 && pps == nullptr && length <= 0xFFFF) pps = unit, ppsSize = length;
    }
    if (sps == nullptr || pps == nullptr) return {};
    // Version 1, then profile, compatibility and level from the SPS. The low two bits of 0xFF are
    // the length size minus one, 3 for four bytes, and the low five bits of 0xE1 count one SPS.
    std::string record{1, char(sps[1]), char(sps[2]), char(sps[3]), char(0xFF), char(0xE1)};
    PutBigEndian(record, uint32_t(spsSize), 2);
    record.append(reinterpret_cast<const char*>(sps), spsSize);
    record.push_back(1);
    PutBigEndian(record, uint32_t(ppsSize), 2);
    record.append(reinterpret_cast<const char*>(pps), ppsSize);
    return record;
}
