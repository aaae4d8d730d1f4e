#include "MediaFileSound.h"

#include "AudioFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

namespace {

constexpr int64_t kFrameUs = int64_t(AudioFormat::kFrameMs) * 1000;
// Within this of the clock the sound plays on unbroken: the microphone's
// thread and the file's clock tick apart by a few milliseconds.
constexpr int64_t kToleranceUs = 60000;
// Further away than this (a resume far off, a clock that ran ahead of a
// slow decoder) the file seeks instead of decoding its way there.
constexpr int64_t kJumpUs = 500000;

int64_t SamplesToUs(size_t samples) { return int64_t(samples) * 1000000 / AudioFormat::kSampleRate; }
size_t UsToSamples(int64_t us) { return size_t(us * AudioFormat::kSampleRate / 1000000); }

} // namespace

struct MediaFileSound::Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resample = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    int stream = -1;
    AVRational timeBase{1, 1000000};
    int64_t startUs = 0;
    // What the resampler was made for; a change remakes it.
    int inRate = 0;
    int inFormat = -1;
    int inChannels = 0;
    std::vector<int16_t> converted;

    ~Decoder()
    {
        swr_free(&resample);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    bool Resampler(const AVFrame& input)
    {
        if (resample && input.sample_rate == inRate && input.format == inFormat &&
            input.ch_layout.nb_channels == inChannels)
            return true;
        swr_free(&resample);
        AVChannelLayout in{};
        if (input.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&input.ch_layout) == 0)
            av_channel_layout_default(&in, input.ch_layout.nb_channels);
        else if (av_channel_layout_copy(&in, &input.ch_layout) < 0)
            return false;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        const bool made = swr_alloc_set_opts2(&resample, &mono, AV_SAMPLE_FMT_S16, AudioFormat::kSampleRate, &in,
                                              AVSampleFormat(input.format), input.sample_rate, 0, nullptr) == 0 &&
                          swr_init(resample) == 0;
        av_channel_layout_uninit(&in);
        if (!made) {
            swr_free(&resample);
            return false;
        }
        inRate = input.sample_rate;
        inFormat = input.format;
        inChannels = input.ch_layout.nb_channels;
        return true;
    }
};

MediaFileSound::MediaFileSound() = default;
MediaFileSound::~MediaFileSound() = default;

bool MediaFileSound::Open(const std::string& path)
{
    auto decoder = std::make_unique<Decoder>();
    if (!decoder->frame || !decoder->packet) return false;
    if (avformat_open_input(&decoder->format, path.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(decoder->format, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    decoder->stream = av_find_best_stream(decoder->format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (decoder->stream < 0 || codec == nullptr) return false;
    AVStream* stream = decoder->format->streams[decoder->stream];
    decoder->codec = avcodec_alloc_context3(codec);
    if (!decoder->codec || avcodec_parameters_to_context(decoder->codec, stream->codecpar) < 0) return false;
    if (avcodec_open2(decoder->codec, codec, nullptr) < 0) return false;
    // The sound goes nowhere but here: every other stream is skipped unread.
    for (unsigned i = 0; i < decoder->format->nb_streams; ++i)
        if (int(i) != decoder->stream) decoder->format->streams[i]->discard = AVDISCARD_ALL;
    decoder->timeBase = stream->time_base;
    decoder->startUs = decoder->format->start_time != AV_NOPTS_VALUE ? decoder->format->start_time : 0;
    m_durationUs = decoder->format->duration > 0 ? decoder->format->duration : 0;
    m_decoder = std::move(decoder);
    m_positionUs = -1;
    m_ended = false;
    m_samples.clear();
    return true;
}

void MediaFileSound::Reposition(int64_t nowUs)
{
    Decoder& d = *m_decoder;
    const int64_t stamp = av_rescale_q(std::max<int64_t>(0, nowUs) + d.startUs, AVRational{1, 1000000}, d.timeBase);
    av_seek_frame(d.format, d.stream, stamp, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(d.codec);
    swr_free(&d.resample); // nothing of the old place stays in it
    m_samples.clear();
    m_positionUs = -1;
    m_ended = false;
}

bool MediaFileSound::DecodeMore()
{
    Decoder& d = *m_decoder;
    for (;;) {
        const int received = avcodec_receive_frame(d.codec, d.frame);
        if (received == 0) {
            if (d.frame->nb_samples <= 0 || d.frame->sample_rate <= 0 || !d.Resampler(*d.frame)) continue;
            if (m_samples.empty() && m_positionUs < 0) {
                const int64_t pts = d.frame->best_effort_timestamp;
                m_positionUs = pts == AV_NOPTS_VALUE
                                   ? 0
                                   : av_rescale_q(pts, d.timeBase, AVRational{1, 1000000}) - d.startUs;
            }
            const int room = swr_get_out_samples(d.resample, d.frame->nb_samples);
            if (room <= 0) continue;
            d.converted.resize(size_t(room));
            uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(d.converted.data())};
            const int made = swr_convert(d.resample, planes, room, const_cast<const uint8_t**>(d.frame->extended_data),
                                         d.frame->nb_samples);
            if (made <= 0) continue;
            m_samples.insert(m_samples.end(), d.converted.begin(), d.converted.begin() + made);
            return true;
        }
        if (received == AVERROR_EOF) {
            m_ended = true;
            return false;
        }
        if (received != AVERROR(EAGAIN)) {
            m_ended = true;
            return false;
        }
        const int read = av_read_frame(d.format, d.packet);
        if (read < 0) {
            avcodec_send_packet(d.codec, nullptr); // drain what the decoder holds
            continue;
        }
        if (d.packet->stream_index == d.stream) avcodec_send_packet(d.codec, d.packet);
        av_packet_unref(d.packet);
    }
}

void MediaFileSound::Drop(size_t samples)
{
    while (samples > 0) {
        if (m_samples.empty() && !DecodeMore()) return;
        const size_t count = std::min(samples, m_samples.size());
        m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(count));
        m_positionUs += SamplesToUs(count);
        samples -= count;
    }
}

bool MediaFileSound::ReadAt(int64_t nowUs, int16_t* frame)
{
    if (!m_decoder) return false;
    if (m_positionUs < 0 || nowUs < m_positionUs - kJumpUs || (!m_ended && nowUs > m_positionUs + kJumpUs)) {
        Reposition(nowUs);
        if (!DecodeMore()) {
            m_positionUs = nowUs; // nothing here: no seek again until the clock jumps
            return false;
        }
    }
    if (m_positionUs < nowUs - kToleranceUs) Drop(UsToSamples(nowUs - m_positionUs));
    if (m_positionUs > nowUs + kToleranceUs) return false; // the sound starts later
    while (m_samples.size() < size_t(AudioFormat::kFrameSamples) && DecodeMore()) {
    }
    if (m_samples.empty()) return false;
    const size_t count = std::min(m_samples.size(), size_t(AudioFormat::kFrameSamples));
    std::copy_n(m_samples.begin(), count, frame);
    std::fill(frame + count, frame + AudioFormat::kFrameSamples, int16_t(0));
    m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(count));
    m_positionUs += kFrameUs;
    return true;
}
