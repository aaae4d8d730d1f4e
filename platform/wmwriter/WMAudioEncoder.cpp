/*
 * Turns interleaved 16-bit PCM into wmav2 packets timed in 100-ns units. Open sets up the codec;
 * Encode then queues samples in m_pending, and EncodeFrame takes them out one codec frame at a
 * time, converts them to float and sends them. Drain collects the finished packets and corrects
 * their times. Flush comes last, since it puts the codec into its draining state.
 */
#include "WMAudioEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>

// Both calls accept null pointers, so this also works when Open was never called or stopped early.
WMAudioEncoder::~WMAudioEncoder()
{
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
}

// Nothing here resamples or mixes, so rate and channel count must equal the stream's.
bool WMAudioEncoder::Accepts(const WMStreamConfig& stream, const WMInputFormat& format)
{
    return format.subtype == WMInputSubtype::PCM && format.bitsPerSample == 16
        && format.samplesPerSecond == stream.samplesPerSecond && format.channels == stream.channels;
}

HRESULT WMAudioEncoder::Open(const WMStreamConfig& stream, const WMInputFormat& input)
{
    if (!Accepts(stream, input))
        return NS_E_INVALID_INPUT_FORMAT;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec)
        return E_FAIL;
    m_codec = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    if (!m_codec || !m_frame)
        return E_OUTOFMEMORY;
    m_channels = stream.channels;
    m_codec->sample_rate = stream.samplesPerSecond;
    // Planar float: each channel has its own plane, which EncodeFrame fills separately.
    m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&m_codec->ch_layout, stream.channels);
    m_codec->bit_rate = stream.bitrate;
    // One tick is one sample, so times inside the codec are plain sample counts.
    m_codec->time_base = AVRational {1, stream.samplesPerSecond};
    // Puts the codec's setup data into the context instead of the packets. It must be set before
    // the codec is opened.
    m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m_codec, codec, nullptr) < 0)
        return NS_E_INVALID_PROFILE;
    m_frame->format = AV_SAMPLE_FMT_FLTP;
    // The codec sets its frame size while opening, so the frame can only be sized now.
    m_frame->nb_samples = m_codec->frame_size;
    m_frame->sample_rate = stream.samplesPerSecond;
    if (av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout) < 0
        || av_frame_get_buffer(m_frame, 0) < 0)
        return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT WMAudioEncoder::Encode(const uint8_t* data, uint32_t length, int64_t time,
                               std::vector<WMEncodedPacket>& packets, WMWriterTimings& timings)
{
    if (!m_codec)
        return E_UNEXPECTED;
    // Only the first call's time counts; later ones are placed by the number of samples sent. At
    // 44100 Hz a first time of 10000000 gives sample 44100.
    if (!m_started) {
        m_started = true;
        m_firstSample = av_rescale_q(time, kHundredNanoseconds, m_codec->time_base);
    }
    // Rounds down to whole sample frames: 11 bytes of stereo give 11 / 4 * 2 = 4 samples.
    const size_t samples = length / (2 * m_channels) * m_channels;
    const auto* pcm = reinterpret_cast<const int16_t*>(data);
    m_pending.insert(m_pending.end(), pcm, pcm + samples);
    const size_t frameSamples = static_cast<size_t>(m_codec->frame_size) * m_channels;
    // What is left is shorter than a codec frame and waits for the next call or for Flush.
    while (m_pending.size() >= frameSamples) {
        const HRESULT hr = EncodeFrame(false, packets, timings);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT WMAudioEncoder::EncodeFrame(bool last, std::vector<WMEncodedPacket>& packets, WMWriterTimings& timings)
{
    const int64_t started = ThreadCpuNs();
    // The codec may still hold the buffer from the previous send, and writing into it would change
    // sound already handed over.
    if (av_frame_make_writable(m_frame) < 0)
        return E_OUTOFMEMORY;
    const size_t frameSamples = static_cast<size_t>(m_codec->frame_size) * m_channels;
    const size_t taken = std::min(frameSamples, m_pending.size());
    for (int channel = 0; channel < m_channels; ++channel) {
        auto* out = reinterpret_cast<float*>(m_frame->extended_data[channel]);
        for (int i = 0; i < m_codec->frame_size; ++i) {
            // Sample i of a channel sits at i * channels + channel. Past the queued samples the
            // frame is filled with silence.
            const size_t index = static_cast<size_t>(i) * m_channels + channel;
            out[i] = index < taken ? m_pending[index] / 32768.0f : 0.0f;
        }
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(taken));
    m_frame->pts = m_firstSample + m_samplesSent;
    m_samplesSent += m_codec->frame_size;
    const int64_t converted = ThreadCpuNs();
    timings.conversionNs += converted - started;
    HRESULT hr = avcodec_send_frame(m_codec, m_frame) < 0 ? E_FAIL : Drain(packets);
    // A null frame tells the codec that the input has ended, so it gives out what it still holds.
    if (SUCCEEDED(hr) && last)
        hr = avcodec_send_frame(m_codec, nullptr) < 0 ? E_FAIL : Drain(packets);
    timings.encodingNs += ThreadCpuNs() - converted;
    ++timings.audioFrames;
    return hr;
}

HRESULT WMAudioEncoder::Flush(std::vector<WMEncodedPacket>& packets, WMWriterTimings& timings)
{
    if (!m_codec || !m_started)
        return S_OK;
    if (!m_pending.empty())
        return EncodeFrame(true, packets, timings);
    const int64_t started = ThreadCpuNs();
    const HRESULT hr = avcodec_send_frame(m_codec, nullptr) < 0 ? E_FAIL : Drain(packets);
    timings.encodingNs += ThreadCpuNs() - started;
    return hr;
}

HRESULT WMAudioEncoder::Drain(std::vector<WMEncodedPacket>& packets)
{
    for (;;) {
        WMEncodedPacket packet(av_packet_alloc());
        if (!packet)
            return E_OUTOFMEMORY;
        const int result = avcodec_receive_packet(m_codec, packet.get());
        // The codec wants more input or is fully drained; both are a normal end.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return S_OK;
        if (result < 0)
            return E_FAIL;
        // The codec's first packet carries its priming and would start before
        // the first sample; the container cannot go below 0 and would shift the
        // video instead. The sound keeps its own start.
        if (!m_offsetKnown) {
            m_offsetKnown = true;
            // Fixed once and added to every packet: a first sample of 0 and a first packet at
            // -2048 give 2048.
            m_ptsOffset = packet->pts < m_firstSample ? m_firstSample - packet->pts : 0;
        }
        packet->pts += m_ptsOffset;
        packet->dts += m_ptsOffset;
        av_packet_rescale_ts(packet.get(), m_codec->time_base, kHundredNanoseconds);
        packet->time_base = kHundredNanoseconds;
        packets.push_back(std::move(packet));
    }
}
