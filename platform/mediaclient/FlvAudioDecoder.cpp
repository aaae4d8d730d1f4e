/*
 * Turns one FLV audio tag body at a time into 16-bit mono samples at the client's rate. Decode
 * reads the tag's first byte, opens or reopens the FFmpeg decoder when that byte or the AAC
 * configuration changes, and sends the payload as one packet. Each frame that comes back goes to
 * Convert, which resamples it and appends it to the caller's vector. Decoder and resampler keep
 * state from tag to tag, so tags must come in stream order. The resampler depends on the frames
 * rather than the codec, so it outlives a reopened decoder.
 */
#include "FlvAudioDecoder.h"

#include "AudioFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr int kFlvAac = 10;
// A second of 44.1 kHz stereo PCM is 176 kB: no honest tag comes near this.
constexpr size_t kMaxTagBytes = 256 * 1024;

// An FLV sound format and what its decoder needs; rate 0 takes the tag's
// rate bits, channels 0 the tag's stereo bit.
struct FlvSoundFormat {
    int flvFormat;
    AVCodecID codec8Bit;
    AVCodecID codec16Bit;
    int rate;
    int channels;
};

constexpr FlvSoundFormat kSoundFormats[] = {
    {0, AV_CODEC_ID_PCM_U8, AV_CODEC_ID_PCM_S16LE, 0, 0}, // "platform endian": every peer writes little-endian
    {1, AV_CODEC_ID_ADPCM_SWF, AV_CODEC_ID_ADPCM_SWF, 0, 0},
    {2, AV_CODEC_ID_MP3, AV_CODEC_ID_MP3, 0, 0},
    {3, AV_CODEC_ID_PCM_U8, AV_CODEC_ID_PCM_S16LE, 0, 0},
    {4, AV_CODEC_ID_NELLYMOSER, AV_CODEC_ID_NELLYMOSER, 16000, 1},
    {5, AV_CODEC_ID_NELLYMOSER, AV_CODEC_ID_NELLYMOSER, 8000, 1},
    {6, AV_CODEC_ID_NELLYMOSER, AV_CODEC_ID_NELLYMOSER, 0, 0},
    {7, AV_CODEC_ID_PCM_ALAW, AV_CODEC_ID_PCM_ALAW, 0, 0},
    {8, AV_CODEC_ID_PCM_MULAW, AV_CODEC_ID_PCM_MULAW, 0, 0},
    {kFlvAac, AV_CODEC_ID_AAC, AV_CODEC_ID_AAC, 0, 0},
    {11, AV_CODEC_ID_SPEEX, AV_CODEC_ID_SPEEX, 16000, 1},
    {14, AV_CODEC_ID_MP3, AV_CODEC_ID_MP3, 8000, 1},
};

// Indexed by bits 2 and 3 of the header byte: 0x2E gives (0x2E >> 2) & 3 = 3, so 44100.
constexpr int kFlvRates[] = {5512, 11025, 22050, 44100};

// Null for a sound format the table lacks, such as 9; OpenDecoder then fails.
const FlvSoundFormat* FormatOf(int flvFormat)
{
    for (const FlvSoundFormat& format : kSoundFormats)
        if (format.flvFormat == flvFormat) return &format;
    return nullptr;
}

} // namespace

FlvAudioDecoder::~FlvAudioDecoder()
{
    CloseDecoder();
    swr_free(&m_convert);
}

int FlvAudioDecoder::CodecId() const { return m_context != nullptr ? int(m_context->codec_id) : 0; }

// Works on a half-opened or already closed decoder, since FFmpeg's free functions accept null and
// reset the pointers. The header becomes -1, which no byte equals, so the next tag has to reopen.
// m_aacConfig stays, because Decode reopens from it.
void FlvAudioDecoder::CloseDecoder()
{
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    m_header = -1;
}

// Picks codec, rate and channels from the header byte: 0xB2 is format 11 with the 16-bit flag set,
// so Speex at the table's fixed 16000 Hz mono, whatever its rate bits say. After a failure no
// context is left open.
bool FlvAudioDecoder::OpenDecoder(uint8_t header, const std::string& extradata)
{
    CloseDecoder();
    // A hostile peer's every bad packet would otherwise reach the program's stderr.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    const FlvSoundFormat* format = FormatOf(header >> 4);
    if (format == nullptr) return false;
    const bool sixteenBit = (header & 0x02) != 0;
    const AVCodec* decoder = avcodec_find_decoder(sixteenBit ? format->codec16Bit : format->codec8Bit);
    if (decoder == nullptr) return false;
    m_context = avcodec_alloc_context3(decoder);
    m_context->sample_rate = format->rate != 0 ? format->rate : kFlvRates[(header >> 2) & 3];
    av_channel_layout_default(&m_context->ch_layout, format->channels != 0 ? format->channels : (header & 1) + 1);
    m_context->thread_count = 1;
    if (!extradata.empty()) {
        // FFmpeg requires zeroed padding after extradata, as its bit readers may run past the end.
        // The context owns this buffer and frees it, so it must come from FFmpeg's allocator.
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
    // Set only once everything is open, so a failed open is tried again on the next tag.
    m_header = header;
    return true;
}

bool FlvAudioDecoder::Decode(const std::string& body, std::vector<int16_t>& out)
{
    // Two bytes are the least of use: AAC's packet type is read from body[1], and other formats
    // need a byte of payload.
    if (body.size() < 2 || body.size() > kMaxTagBytes) return false;
    const uint8_t header = uint8_t(body[0]);
    size_t offset = 1;
    if ((header >> 4) == kFlvAac) {
        if (uint8_t(body[1]) == 0) {
            // A sequence header: a new configuration reopens the decoder.
            const std::string config = body.substr(2);
            // A repeat of the same configuration keeps the running decoder and its state; a null
            // context means the last open failed and is worth another try.
            if (config != m_aacConfig || m_context == nullptr) {
                m_aacConfig = config;
                OpenDecoder(header, config);
            }
            return false;
        }
        if (m_aacConfig.empty()) return false; // frames before any configuration
        offset = 2;
        // AAC's tag header is fixed whatever the stream; its real format is in the configuration.
        if (m_context == nullptr || m_header != header) {
            if (!OpenDecoder(header, m_aacConfig)) return false;
        }
    } else if (m_context == nullptr || m_header != header) {
        // Leaving AAC forgets its configuration, so AAC frames that return later wait for a new
        // sequence header.
        m_aacConfig.clear();
        if (!OpenDecoder(header, {})) return false;
    }
    // An AAC tag of just two bytes passes the first size check but has no payload.
    if (body.size() <= offset) return false;
    if (av_new_packet(m_packet, int(body.size() - offset)) < 0) return false;
    std::memcpy(m_packet->data, body.data() + offset, body.size() - offset);
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0) return false;
    size_t made = 0;
    for (;;) {
        const int got = avcodec_receive_frame(m_context, m_frame);
        // Normally this is EAGAIN, the decoder wanting more input. An error ends the loop the same
        // way, and the samples already made are kept.
        if (got < 0) break;
        Convert(out, made);
        av_frame_unref(m_frame);
    }
    return made > 0;
}

// Appends one decoded frame to `out`, within what `made` leaves of the tag's limit. Decode ignores
// the result and judges by `made`.
bool FlvAudioDecoder::Convert(std::vector<int16_t>& out, size_t& made)
{
    const int channels = m_frame->ch_layout.nb_channels;
    if (m_frame->nb_samples <= 0 || m_frame->sample_rate <= 0 || channels <= 0 || channels > 8) return false;
    if (m_convert == nullptr || m_convertFormat != m_frame->format || m_convertRate != m_frame->sample_rate ||
        m_convertChannels != channels) {
        swr_free(&m_convert);
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&m_convert, &mono, AV_SAMPLE_FMT_S16, AudioFormat::kSampleRate, &m_frame->ch_layout,
                                AVSampleFormat(m_frame->format), m_frame->sample_rate, 0, nullptr) < 0 ||
            swr_init(m_convert) < 0) {
            swr_free(&m_convert);
            return false;
        }
        // Recorded after the resampler has opened; after a failure m_convert is null, which forces
        // a new attempt on the next frame.
        m_convertFormat = m_frame->format;
        m_convertRate = m_frame->sample_rate;
        m_convertChannels = channels;
    }
    // An upper bound that counts samples held back from earlier frames, so `out` is grown to it
    // and then cut to what was really written.
    const int room = swr_get_out_samples(m_convert, m_frame->nb_samples);
    if (room <= 0) return false;
    const size_t at = out.size();
    out.resize(at + size_t(room));
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(out.data() + at)};
    const int converted = swr_convert(m_convert, target, room, const_cast<const uint8_t**>(m_frame->extended_data),
                                      m_frame->nb_samples);
    // With 15800 samples made and 320 converted, 16000 - 15800 = 200 are kept. The inner min stops
    // the unsigned subtraction from wrapping.
    const size_t kept = converted > 0 ? std::min(size_t(converted), kMaxSamplesPerTag - std::min(made, kMaxSamplesPerTag)) : 0;
    out.resize(at + kept);
    made += kept;
    return kept > 0;
}
