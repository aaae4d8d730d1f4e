/*
 * Reads one stream of a file and decodes it frame by frame. Open picks the stream and sets up its
 * decoder, NextFrame moves packets from demuxer to decoder until a frame comes out, and Seek
 * restarts both elsewhere. Times outside are microseconds from the file's start; m_timeBase and
 * m_startUs convert them to and from the stream's stamps.
 */
#include "MediaFileStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace {
constexpr AVRational kMicroseconds{1, 1000000};
}

MediaFileStream::MediaFileStream() : m_frame(av_frame_alloc()), m_packet(av_packet_alloc()) {}

MediaFileStream::~MediaFileStream()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

bool MediaFileStream::Open(const std::string& path, AVMediaType type)
{
    // An object that already holds a file refuses another one.
    if (!m_frame || !m_packet || m_format) return false;
    if (avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(m_format, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    m_stream = av_find_best_stream(m_format, type, -1, -1, &codec, 0);
    if (m_stream < 0 || codec == nullptr) return false;
    AVStream* stream = m_format->streams[m_stream];
    if (type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) return false;
    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0) return false;
    if (avcodec_open2(m_codec, codec, nullptr) < 0) return false;
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        if (int(i) != m_stream) m_format->streams[i]->discard = AVDISCARD_ALL;
    m_timeBase = stream->time_base;
    // Some files start above zero: with a start of 1.4 s, a frame stamped 1.5 s is reported at
    // 100,000 us.
    m_startUs = m_format->start_time != AV_NOPTS_VALUE ? m_format->start_time : 0;
    m_ended = false;
    return true;
}

bool MediaFileStream::NextFrame()
{
    if (!m_codec) return false;
    // The decoder is asked first and fed just when it wants input, since one packet may give
    // several frames or none.
    for (;;) {
        const int received = avcodec_receive_frame(m_codec, m_frame);
        if (received == 0) return true;
        // Either the decoder is drained after the last packet, or it failed.
        if (received != AVERROR(EAGAIN)) {
            m_ended = true;
            return false;
        }
        if (av_read_frame(m_format, m_packet) < 0) {
            avcodec_send_packet(m_codec, nullptr); // drain what the decoder holds
            continue;
        }
        if (m_packet->stream_index == m_stream) avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
    }
}

void MediaFileStream::Seek(int64_t us)
{
    if (!m_codec) return;
    const int64_t stamp = av_rescale_q(std::max<int64_t>(0, us) + m_startUs, kMicroseconds, m_timeBase);
    av_seek_frame(m_format, m_stream, stamp, AVSEEK_FLAG_BACKWARD);
    // Drops frames of the old place, and lets a decoder that was drained at the end take packets
    // again.
    avcodec_flush_buffers(m_codec);
    m_ended = false;
}

int64_t MediaFileStream::FrameUs() const
{
    const int64_t pts = m_frame->best_effort_timestamp;
    return pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(pts, m_timeBase, kMicroseconds) - m_startUs;
}

int64_t MediaFileStream::DurationUs() const { return m_format && m_format->duration > 0 ? m_format->duration : 0; }
