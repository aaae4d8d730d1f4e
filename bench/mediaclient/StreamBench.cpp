/*
 * Sends each test picture through the client's encoder and decoder and then through a plain FFmpeg
 * pipeline, and reports how the two times compare. PublishAndPlay reads the clock three times per
 * iteration and builds its counters from the collected milliseconds, not from the benchmark's own
 * timer. FfmpegReference sets up its codecs, scaler and buffers once in the constructor, so
 * Picture is charged for the work on a picture and little else. Both paths see the same pictures
 * in the same order.
 */
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchRow.h"
#include "FlvVideoDecoder.h"
#include "FlvVideoEncoder.h"
#include "TestPatternCamera.h"

// A 640 x 480 picture at 30 fps through the client's publish and play paths
// (RGB in, FLV tags, decode, scale, 32-bit pixels out), timed per picture,
// against FFmpeg's own encoder and decoder on the same pictures in the same
// run: glass to glass without network, and CPU per stream.
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFps = 30;
// Two seconds of pictures, drawn before timing starts and then repeated: 300 iterations go through
// them five times.
constexpr int kPictures = 60;

std::vector<std::vector<uint8_t>> Pictures() {
    std::vector<std::vector<uint8_t>> pictures;
    for (int n = 0; n < kPictures; ++n) pictures.push_back(TestPatternCamera::Frame(kWidth, kHeight, uint64_t(n)));
    return pictures;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // With 300 values a share of 0.99 picks index 297, the third largest. The min keeps a share of
    // 1 inside the list.
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// FFmpeg alone, doing the same work alike: the RGB picture converted to YUV,
// libx264 (same options) or FLV1, its decoder, and the picture converted to
// 32-bit pixels for a window.
class FfmpegReference {
public:
    explicit FfmpegReference(bool h264) {
        const AVCodec* encoder = h264 ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(AV_CODEC_ID_FLV1);
        // The fields and options below must be set before avcodec_open2, which reads them when it
        // opens the codec.
        m_encoder = avcodec_alloc_context3(encoder);
        m_encoder->width = kWidth;
        m_encoder->height = kHeight;
        m_encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        // Timestamps count milliseconds, which is the unit Picture gets in pts.
        m_encoder->time_base = AVRational{1, 1000};
        m_encoder->gop_size = kFps * 2;
        // Without B-frames no picture has to wait for a later one before it can be coded.
        m_encoder->max_b_frames = 0;
        // With one thread the elapsed time comes close to the CPU time of one core.
        m_encoder->thread_count = 1;
        if (h264) {
            av_opt_set(m_encoder->priv_data, "preset", "ultrafast", 0);
            av_opt_set(m_encoder->priv_data, "tune", "zerolatency", 0);
            av_opt_set(m_encoder->priv_data, "profile", "baseline", 0);
        } else {
            // At 30 fps this leaves about 26,700 bits for a picture.
            m_encoder->bit_rate = 800000;
        }
        avcodec_open2(m_encoder, encoder, nullptr);
        const AVCodec* decoder = avcodec_find_decoder(h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_FLV1);
        m_decoder = avcodec_alloc_context3(decoder);
        // Frame threading would also hold pictures back in the decoder, so one thread keeps the
        // output prompt.
        m_decoder->thread_count = 1;
        avcodec_open2(m_decoder, decoder, nullptr);
        m_packet = av_packet_alloc();
        m_decoded = av_frame_alloc();
        m_toYuv = sws_getContext(kWidth, kHeight, AV_PIX_FMT_RGB24, kWidth, kHeight, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                 nullptr, nullptr, nullptr);
        m_pictures = Pictures();
        m_frame = av_frame_alloc();
        m_frame->format = AV_PIX_FMT_YUV420P;
        m_frame->width = kWidth;
        m_frame->height = kHeight;
        // Needs the format, width and height set above to know how much to allocate. The 0 lets
        // FFmpeg choose the alignment.
        av_frame_get_buffer(m_frame, 0);
        m_pixels.resize(size_t(kWidth) * kHeight);
    }
    ~FfmpegReference() {
        // These calls accept null, which matters for m_toPixels: it stays null until a first
        // picture has been decoded.
        av_frame_free(&m_frame);
        sws_freeContext(m_toYuv);
        sws_freeContext(m_toPixels);
        av_frame_free(&m_decoded);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_encoder);
        avcodec_free_context(&m_decoder);
    }
    void Picture(int n, int64_t pts) {
        // The encoder may still hold a reference to the last picture's buffer. In that case this
        // gives the frame a new buffer, so the scaler does not write over data in use.
        av_frame_make_writable(m_frame);
        const uint8_t* source[1] = {m_pictures[size_t(n % kPictures)].data()};
        // Packed RGB takes three bytes a pixel, so a row is 1,920 bytes.
        const int stride[1] = {kWidth * 3};
        sws_scale(m_toYuv, source, stride, 0, kHeight, m_frame->data, m_frame->linesize);
        m_frame->pts = pts;
        avcodec_send_frame(m_encoder, m_frame);
        // One picture may yield no packet or several, so both loops drain until FFmpeg has nothing
        // more to give.
        while (avcodec_receive_packet(m_encoder, m_packet) == 0) {
            avcodec_send_packet(m_decoder, m_packet);
            // The decoder keeps its own hold on the data it needs, so the packet can be emptied
            // here and used again.
            av_packet_unref(m_packet);
            while (avcodec_receive_frame(m_decoder, m_decoded) == 0) {
                // Size and format are taken from the decoded picture. The scaler is built at the
                // first one and reused for as long as they stay the same.
                m_toPixels = sws_getCachedContext(m_toPixels, m_decoded->width, m_decoded->height,
                                                  AVPixelFormat(m_decoded->format), kWidth, kHeight, AV_PIX_FMT_BGRA,
                                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
                uint8_t* target[1] = {reinterpret_cast<uint8_t*>(m_pixels.data())};
                const int targetStride[1] = {kWidth * 4};
                sws_scale(m_toPixels, m_decoded->data, m_decoded->linesize, 0, m_decoded->height, target, targetStride);
                av_frame_unref(m_decoded);
            }
        }
    }

private:
    AVCodecContext* m_encoder = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_decoded = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_toYuv = nullptr;
    SwsContext* m_toPixels = nullptr;
    std::vector<std::vector<uint8_t>> m_pictures;
    std::vector<uint32_t> m_pixels;
};

void PublishAndPlay(benchmark::State& state) {
    const bool h264 = state.range(0) == 1;
    const auto pictures = Pictures();
    FlvVideoEncoder encoder;
    encoder.Open(h264 ? FlvVideoEncoder::Codec::H264 : FlvVideoEncoder::Codec::Flv1, kWidth, kHeight, kFps, 0);
    FlvVideoDecoder decoder;
    VideoPicture picture;
    // In FLV, H.264 carries its parameter sets in the sequence header, and the decoder needs them
    // before the first picture. An empty header is not sent.
    if (!encoder.SequenceHeader().empty()) decoder.Decode(encoder.SequenceHeader(), picture);
    FfmpegReference reference(h264);
    std::vector<FlvVideoTag> tags;
    std::vector<double> ours, theirs;
    int n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        tags.clear();
        // The timestamp is whole milliseconds, rounded down: 0, 33, 66, 100.
        encoder.Encode(pictures[size_t(n % kPictures)].data(), uint32_t(n * 1000 / kFps), tags);
        for (const auto& tag : tags) decoder.Decode(tag.body, picture);
        // One reading ends our span and starts the reference's, so the two run back to back and a
        // slow moment of the machine tends to touch both.
        const auto middle = Clock::now();
        reference.Picture(n, n * 1000 / kFps);
        const auto end = Clock::now();
        ours.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
        theirs.push_back(std::chrono::duration<double, std::milli>(end - middle).count());
        ++n;
    }
    // The sums give the mean time per picture: 5 ms at 30 pictures a second would be 0.15 of a
    // core.
    double oursTotal = 0, theirsTotal = 0;
    for (double v : ours) oursTotal += v;
    for (double v : theirs) theirsTotal += v;
    state.counters["p50_ms"] = Percentile(ours, 0.5);
    state.counters["p99_ms"] = Percentile(ours, 0.99);
    // CPU share of one core for a 30 fps stream, publish plus play.
    state.counters["cpu_per_stream"] = oursTotal / double(n) * kFps / 1000.0;
    // Both sums cover the same number of pictures, so their quotient is also the ratio per
    // picture.
    state.counters["ratio_vs_ffmpeg"] = theirsTotal > 0 ? oursTotal / theirsTotal : 0;
}

} // namespace

TESSALY_BENCH_ROW("CPU per 640x480 30 fps stream, publish and play, H.264, x FFmpeg alike",
                  "PublishAndPlay/h264:1/iterations:300", "", "ratio_vs_ffmpeg", "ours/ref", "<= 1.3");
TESSALY_BENCH_ROW("CPU per 640x480 30 fps stream, publish and play, FLV1, x FFmpeg alike",
                  "PublishAndPlay/h264:0/iterations:300", "", "ratio_vs_ffmpeg", "ours/ref", "<= 1.3");
// ArgName and the fixed count form the names "h264:1/iterations:300" and "h264:0/iterations:300"
// that the rows above look up.
BENCHMARK(PublishAndPlay)->Arg(1)->Arg(0)->ArgName("h264")->Iterations(300)->Unit(benchmark::kMillisecond);
