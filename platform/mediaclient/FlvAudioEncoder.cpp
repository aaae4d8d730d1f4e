/*
 * Encodes 16-bit mono samples into FLV audio tags. Open must succeed first; it sets up the
 * encoder, a resampler to the encoder's sample format, a FIFO and one reusable frame. Encode
 * converts its input into the FIFO, cuts whole codec frames out of it and lets Drain wrap each
 * finished packet in a tag. Samples short of a full frame wait in the FIFO for the next call, and
 * Close discards them.
 */
#include "FlvAudioEncoder.h"

#include "AudioFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <mutex>

namespace {

// FLV sound formats with 16-bit mono: Speex's rate bits are ignored (always
// 16 kHz); AAC's are always "44 kHz stereo", the real values being in the
// AudioSpecificConfig.
constexpr char kSpeexHeader = char(0xB2);
// 0xAF is format 10 in the upper four bits, then rate index 3, the 16-bit flag and the stereo
// flag.
constexpr char kAacHeader = char(0xAF);
constexpr int kAacBitrate = 32000;

} // namespace

FlvAudioEncoder::~FlvAudioEncoder() { Close(); }

// Also the first step of Open, so an encoder can be reopened with another codec. Tag times start
// from zero again.
void FlvAudioEncoder::Close()
{
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    swr_free(&m_convert);
    if (m_fifo != nullptr) av_audio_fifo_free(m_fifo);
    m_fifo = nullptr;
    m_sequenceHeader.clear();
    m_nextPts = 0;
}

bool FlvAudioEncoder::Open(Codec codec)
{
    Close();
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    m_codec = codec;
    const AVCodec* encoder = codec == Codec::Aac ? avcodec_find_encoder(AV_CODEC_ID_AAC)
                                                 : avcodec_find_encoder_by_name("libspeex");
    if (encoder == nullptr || encoder->sample_fmts == nullptr) return false;
    m_context = avcodec_alloc_context3(encoder);
    m_context->sample_rate = AudioFormat::kSampleRate;
    // The encoder's own format need not be 16-bit integer (FFmpeg's AAC encoder takes floats),
    // hence the conversion through m_convert.
    m_context->sample_fmt = encoder->sample_fmts[0];
    av_channel_layout_default(&m_context->ch_layout, 1);
    // One tick is one sample, so m_nextPts is simply a count of samples.
    m_context->time_base = AVRational{1, AudioFormat::kSampleRate};
    if (codec == Codec::Aac) {
        m_context->bit_rate = kAacBitrate;
        // Makes the encoder put its AudioSpecificConfig into extradata, where the sequence header
        // is taken from below.
        m_context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // A frame size of 0 would keep the loop in Encode running forever.
    if (avcodec_open2(m_context, encoder, nullptr) < 0 || m_context->frame_size <= 0) {
        Close();
        return false;
    }
    if (codec == Codec::Aac) {
        if (m_context->extradata_size <= 0) {
            Close();
            return false;
        }
        // The second byte tells the AAC packet type: 0 here for the configuration, 1 in Drain for
        // frames.
        m_sequenceHeader = std::string{kAacHeader, 0} +
                           std::string(reinterpret_cast<const char*>(m_context->extradata), size_t(m_context->extradata_size));
    }
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&m_convert, &mono, m_context->sample_fmt, AudioFormat::kSampleRate, &mono, AV_SAMPLE_FMT_S16,
                            AudioFormat::kSampleRate, 0, nullptr) < 0 ||
        swr_init(m_convert) < 0) {
        Close();
        return false;
    }
    m_fifo = av_audio_fifo_alloc(m_context->sample_fmt, 1, m_context->frame_size * 2);
    m_frame = av_frame_alloc();
    // The size, format and layout must be set before av_frame_get_buffer, which works out the
    // allocation from them.
    m_frame->nb_samples = m_context->frame_size;
    m_frame->format = m_context->sample_fmt;
    av_channel_layout_copy(&m_frame->ch_layout, &m_context->ch_layout);
    m_frame->sample_rate = AudioFormat::kSampleRate;
    m_packet = av_packet_alloc();
    if (m_fifo == nullptr || av_frame_get_buffer(m_frame, 0) < 0) {
        Close();
        return false;
    }
    return true;
}

// Input and codec frames need not line up: with a frame size of 1024, four calls of 320 samples
// make 1280, so the fourth sends one frame and leaves 256 behind. On failure, tags appended
// earlier in the call stay in `tags`.
bool FlvAudioEncoder::Encode(const int16_t* samples, size_t count, std::vector<FlvAudioTag>& tags)
{
    if (m_context == nullptr || samples == nullptr) return false;
    // The conversion is sample for sample (same rate and channels), so it fits one buffer.
    std::vector<uint8_t> converted(count * size_t(av_get_bytes_per_sample(m_context->sample_fmt)));
    uint8_t* out[1] = {converted.data()};
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    const int made = swr_convert(m_convert, out, int(count), in, int(count));
    if (made < 0) return false;
    void* data[1] = {converted.data()};
    if (av_audio_fifo_write(m_fifo, data, made) < made) return false;
    while (av_audio_fifo_size(m_fifo) >= m_context->frame_size) {
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a new one rather than overwriting samples in use.
        if (av_frame_make_writable(m_frame) < 0) return false;
        av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_frame->data), m_context->frame_size);
        m_frame->pts = m_nextPts;
        m_nextPts += m_context->frame_size;
        if (avcodec_send_frame(m_context, m_frame) < 0) return false;
        if (!Drain(tags)) return false;
    }
    return true;
}

// Collects the packets that are ready. EAGAIN is the normal end, as an encoder may take several
// frames before it gives its first packet.
bool FlvAudioEncoder::Drain(std::vector<FlvAudioTag>& tags)
{
    for (;;) {
        const int got = avcodec_receive_packet(m_context, m_packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        FlvAudioTag tag;
        // AAC's priming samples give the first packets times before zero.
        const int64_t pts = std::max<int64_t>(0, m_packet->pts);
        // Samples to milliseconds: at 16 kHz a pts of 1024 gives 1024 * 1000 / 16000 = 64.
        tag.timeMs = uint32_t(pts * 1000 / AudioFormat::kSampleRate);
        if (m_codec == Codec::Aac)
            tag.body = std::string{kAacHeader, 1};
        else
            tag.body.assign(1, kSpeexHeader);
        tag.body.append(reinterpret_cast<const char*>(m_packet->data), size_t(m_packet->size));
        av_packet_unref(m_packet);
        tags.push_back(std::move(tag));
    }
}
