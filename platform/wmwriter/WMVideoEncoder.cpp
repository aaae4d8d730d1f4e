#include "WMVideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {
struct InputPixels {
    WMInputSubtype subtype;
    AVPixelFormat format;
    int bytesPerPixel; // of the packed row; YUY2 counts 2
};

constexpr InputPixels kInputPixels[] = {
    {WMInputSubtype::RGB32, AV_PIX_FMT_BGR0, 4},
    {WMInputSubtype::RGB24, AV_PIX_FMT_BGR24, 3},
    {WMInputSubtype::RGB565, AV_PIX_FMT_RGB565LE, 2},
    {WMInputSubtype::RGB8, AV_PIX_FMT_PAL8, 1},
    {WMInputSubtype::YUY2, AV_PIX_FMT_YUYV422, 2},
};

const InputPixels* Find(WMInputSubtype subtype)
{
    for (const InputPixels& pixels : kInputPixels)
        if (pixels.subtype == subtype)
            return &pixels;
    return nullptr;
}

// wmv1 picks the quantiser from 1 (finest) to 31; 2 is the finest that every
// decoder takes without artefacts.
constexpr int kBestQuantiser = 2;
}

WMVideoEncoder::~WMVideoEncoder()
{
    sws_freeContext(m_scaler);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
}

bool WMVideoEncoder::Accepts(const WMInputFormat& format)
{
    const InputPixels* pixels = Find(format.subtype);
    if (!pixels || format.width < 2 || format.height < 2)
        return false;
    // YUY2 shares chroma between pixel pairs.
    return format.subtype != WMInputSubtype::YUY2 || format.width % 2 == 0;
}

HRESULT WMVideoEncoder::Open(const WMStreamConfig& stream, const WMInputFormat& input)
{
    if (!Accepts(input) || input.width < stream.width || input.height < stream.height)
        return NS_E_INVALID_INPUT_FORMAT;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMV1);
    if (!codec)
        return E_FAIL;
    m_codec = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    if (!m_codec || !m_frame)
        return E_OUTOFMEMORY;
    m_input = input;
    for (int i = 0; i < 256; ++i)
        m_palette[i] = 0xFF000000u | (input.palette[i] & 0xFFFFFFu);

    m_codec->width = stream.width;
    m_codec->height = stream.height;
    m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
    m_codec->time_base = AVRational {1, stream.fps};
    m_codec->framerate = AVRational {stream.fps, 1};
    m_codec->gop_size = static_cast<int>(stream.maxKeyFrameSpacing * stream.fps / 10000000);
    if (m_codec->gop_size < 1)
        m_codec->gop_size = 1;
    m_codec->bit_rate = stream.bitrate;
    if (stream.vbr) {
        // Constant quality: the quantiser fixed by the quality, the bit rate nominal.
        const int quantiser = kBestQuantiser + (100 - stream.vbrQuality) * (31 - kBestQuantiser) / 100;
        m_codec->flags |= AV_CODEC_FLAG_QSCALE;
        m_codec->global_quality = FF_QP2LAMBDA * quantiser;
        m_codec->qmin = m_codec->qmax = quantiser;
    }
    // Without variable rate the encoder holds the average bit rate. No hard
    // minimum: wmv1 cannot stuff, so still pictures would overflow the buffer.
    m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    m_codec->thread_count = 1;
    if (avcodec_open2(m_codec, codec, nullptr) < 0)
        return NS_E_INVALID_PROFILE;

    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = stream.width;
    m_frame->height = stream.height;
    if (av_frame_get_buffer(m_frame, 0) < 0)
        return E_OUTOFMEMORY;
    // An odd input size loses its last column or row: the source is read at the
    // even size with the full row length.
    m_scaler = sws_getContext(stream.width, stream.height, Find(input.subtype)->format,
                              stream.width, stream.height, AV_PIX_FMT_YUV420P,
                              SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return NS_E_INVALID_INPUT_FORMAT;
    m_frameDuration = 10000000 / stream.fps;
    return S_OK;
}

HRESULT WMVideoEncoder::Encode(const uint8_t* data, uint32_t length, int64_t time, bool cleanPoint,
                               std::vector<WMEncodedPacket>& packets, WMWriterTimings& timings)
{
    if (!m_codec || static_cast<int64_t>(length) != m_input.FrameBytes())
        return E_INVALIDARG;
    // The container needs rising times; a sample that does not advance is dropped.
    if (time <= m_lastTime)
        return S_OK;
    if (av_frame_make_writable(m_frame) < 0)
        return E_OUTOFMEMORY;

    int64_t started = ThreadCpuNs();
    const uint8_t* source[4] = {data, nullptr, nullptr, nullptr};
    int strides[4] = {m_input.width * Find(m_input.subtype)->bytesPerPixel, 0, 0, 0};
    if (m_input.subtype == WMInputSubtype::RGB8) {
        source[1] = reinterpret_cast<const uint8_t*>(m_palette);
        strides[1] = 0;
    }
    sws_scale(m_scaler, source, strides, 0, m_codec->height, m_frame->data, m_frame->linesize);
    const int64_t converted = ThreadCpuNs();
    timings.conversionNs += converted - started;

    // Every sample the recorder writes is flagged clean; key frames follow the
    // profile's spacing instead, or the files would be all key frames.
    (void)cleanPoint;
    m_frame->pts = m_nextIndex++;
    m_times.push_back(time);
    m_lastTime = time;
    HRESULT hr = avcodec_send_frame(m_codec, m_frame) < 0 ? E_FAIL : Drain(packets);
    timings.encodingNs += ThreadCpuNs() - converted;
    ++timings.videoFrames;
    return hr;
}

HRESULT WMVideoEncoder::Flush(std::vector<WMEncodedPacket>& packets, WMWriterTimings& timings)
{
    if (!m_codec)
        return S_OK;
    const int64_t started = ThreadCpuNs();
    HRESULT hr = avcodec_send_frame(m_codec, nullptr) < 0 ? E_FAIL : Drain(packets);
    timings.encodingNs += ThreadCpuNs() - started;
    return hr;
}

HRESULT WMVideoEncoder::Drain(std::vector<WMEncodedPacket>& packets)
{
    for (;;) {
        WMEncodedPacket packet(av_packet_alloc());
        if (!packet)
            return E_OUTOFMEMORY;
        const int result = avcodec_receive_packet(m_codec, packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return S_OK;
        if (result < 0)
            return E_FAIL;
        if (m_times.empty())
            continue;
        packet->pts = packet->dts = m_times.front();
        m_times.pop_front();
        packet->duration = m_frameDuration;
        packet->time_base = kHundredNanoseconds;
        packets.push_back(std::move(packet));
    }
}
