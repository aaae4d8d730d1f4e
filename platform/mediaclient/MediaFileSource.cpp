#include "MediaFileSource.h"

#include "MediaFileSound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>

namespace {

int64_t SteadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Pictures beyond this are refused: a crafted file must not make the capture
// thread allocate without bound.
constexpr int kMaxSide = 4096;

} // namespace

struct MediaFileSource::Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    int stream = -1;
    AVRational timeBase{1, 1000000};

    ~Decoder()
    {
        sws_freeContext(scale);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

MediaFileSource::MediaFileSource() = default;
MediaFileSource::~MediaFileSource() = default;

bool MediaFileSource::Open(const std::string& path)
{
    auto decoder = std::make_unique<Decoder>();
    if (!OpenVideo(*decoder, path)) decoder.reset();
    auto sound = std::make_unique<MediaFileSound>();
    if (!sound->Open(path)) sound.reset();

    std::lock_guard lock(m_mutex);
    m_decoder = std::move(decoder);
    m_sound = std::move(sound);
    m_durationUs = 0;
    if (m_decoder && m_decoder->format->duration > 0) m_durationUs = m_decoder->format->duration;
    if (m_sound) m_durationUs = std::max(m_durationUs, m_sound->DurationUs());
    m_baseUs = 0;
    m_baseSteadyUs = SteadyUs();
    m_paused = false;
    m_ended = false;
    m_shown.clear();
    m_next.clear();
    m_nextUs = -1;
    // Pictures that do not decode leave the file its sound, if it has one.
    if (m_decoder && !DecodeNext()) m_decoder.reset();
    return m_decoder || m_sound;
}

bool MediaFileSource::OpenVideo(Decoder& decoder, const std::string& path)
{
    if (!decoder.frame || !decoder.packet) return false;
    if (avformat_open_input(&decoder.format, path.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(decoder.format, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    decoder.stream = av_find_best_stream(decoder.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (decoder.stream < 0 || codec == nullptr) return false;
    AVStream* stream = decoder.format->streams[decoder.stream];
    // A cover picture of a sound file is one still, not a video to share.
    if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) return false;
    decoder.codec = avcodec_alloc_context3(codec);
    if (!decoder.codec || avcodec_parameters_to_context(decoder.codec, stream->codecpar) < 0) return false;
    if (avcodec_open2(decoder.codec, codec, nullptr) < 0) return false;
    // The pictures' demuxer reads no sound: MediaFileSound has its own.
    for (unsigned i = 0; i < decoder.format->nb_streams; ++i)
        if (int(i) != decoder.stream) decoder.format->streams[i]->discard = AVDISCARD_ALL;
    decoder.timeBase = stream->time_base;
    return true;
}

bool MediaFileSource::HasVideo() const
{
    std::lock_guard lock(m_mutex);
    return m_decoder != nullptr;
}

bool MediaFileSource::HasSound() const
{
    std::lock_guard lock(m_mutex);
    return m_sound != nullptr;
}

int64_t MediaFileSource::DurationSeconds() const
{
    std::lock_guard lock(m_mutex);
    return m_durationUs / 1000000;
}

int64_t MediaFileSource::NowUs() const
{
    int64_t now = m_paused ? m_baseUs : m_baseUs + (SteadyUs() - m_baseSteadyUs);
    if (m_durationUs > 0) now = std::min(now, m_durationUs);
    return now;
}

int64_t MediaFileSource::PositionSeconds()
{
    std::lock_guard lock(m_mutex);
    return NowUs() / 1000000;
}

void MediaFileSource::Pause()
{
    std::lock_guard lock(m_mutex);
    if (m_paused) return;
    m_baseUs = NowUs();
    m_paused = true;
}

void MediaFileSource::Resume()
{
    std::lock_guard lock(m_mutex);
    if (!m_paused) return;
    m_baseSteadyUs = SteadyUs();
    m_paused = false;
}

void MediaFileSource::Seek(int64_t seconds)
{
    std::lock_guard lock(m_mutex);
    int64_t target = std::max<int64_t>(0, seconds) * 1000000;
    if (m_durationUs > 0) target = std::min(target, m_durationUs);
    m_baseUs = target;
    m_baseSteadyUs = SteadyUs();
    if (m_sound) m_sound->Invalidate();
    if (!m_decoder) return;
    const int64_t stamp = av_rescale_q(target, AVRational{1, 1000000}, m_decoder->timeBase);
    av_seek_frame(m_decoder->format, m_decoder->stream, stamp, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(m_decoder->codec);
    m_ended = false;
    m_next.clear();
    m_nextUs = -1;
    DecodeNext();
}

bool MediaFileSource::DecodeNext()
{
    Decoder& d = *m_decoder;
    for (;;) {
        const int received = avcodec_receive_frame(d.codec, d.frame);
        if (received == 0) {
            if (d.frame->width <= 0 || d.frame->height <= 0 || d.frame->width > kMaxSide ||
                d.frame->height > kMaxSide)
                return false;
            d.scale = sws_getCachedContext(d.scale, d.frame->width, d.frame->height, AVPixelFormat(d.frame->format),
                                           d.frame->width, d.frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr,
                                           nullptr, nullptr);
            if (d.scale == nullptr) return false;
            m_next.resize(size_t(d.frame->width) * size_t(d.frame->height) * 3);
            uint8_t* planes[4] = {m_next.data(), nullptr, nullptr, nullptr};
            int strides[4] = {d.frame->width * 3, 0, 0, 0};
            sws_scale(d.scale, d.frame->data, d.frame->linesize, 0, d.frame->height, planes, strides);
            m_nextWidth = d.frame->width;
            m_nextHeight = d.frame->height;
            const int64_t pts = d.frame->best_effort_timestamp;
            const int64_t start = d.format->start_time != AV_NOPTS_VALUE ? d.format->start_time : 0;
            m_nextUs = pts == AV_NOPTS_VALUE ? 0
                                             : av_rescale_q(pts, d.timeBase, AVRational{1, 1000000}) - start;
            return true;
        }
        if (received == AVERROR_EOF) {
            m_ended = true;
            return false;
        }
        if (received != AVERROR(EAGAIN)) return false;
        const int read = av_read_frame(d.format, d.packet);
        if (read < 0) {
            avcodec_send_packet(d.codec, nullptr); // drain what the decoder holds
            continue;
        }
        if (d.packet->stream_index == d.stream) avcodec_send_packet(d.codec, d.packet);
        av_packet_unref(d.packet);
    }
}

bool MediaFileSource::Read(std::vector<uint8_t>& rgb, int* width, int* height)
{
    std::lock_guard lock(m_mutex);
    if (!m_decoder) return false;
    const int64_t now = NowUs();
    // Take every decoded picture that is due; the latest is shown.
    while (!m_next.empty() && m_nextUs <= now) {
        m_shown.swap(m_next);
        m_next.clear();
        m_width = m_nextWidth;
        m_height = m_nextHeight;
        if (m_ended || !DecodeNext()) break;
    }
    if (m_shown.empty()) return false;
    rgb = m_shown;
    *width = m_width;
    *height = m_height;
    return true;
}

bool MediaFileSource::ReadSound(int16_t* frame)
{
    std::lock_guard lock(m_mutex);
    if (!m_sound || m_paused) return false;
    return m_sound->ReadAt(NowUs(), frame);
}
