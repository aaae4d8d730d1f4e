// The noise plug-ins' kernels against libavfilter's hqdn3d and atadenoise
// (one thread), on the same pictures: YUY2 for ours, yuv422p for theirs.
// Counter "ns_per_pixel" is the figure to compare within one run.
#include "BenchFrames.h"
#include "FilterPluginContract.h"
#include "NubrilFilter.h"
#include "SorventKernel.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <cstdio>
#include <cstring>

namespace {

// For example, 100 passes over a million pixels are 0.1 giga-pixels; done in 0.05 s that is a rate
// of 2, which kInvert turns into 0.5 ns per pixel.
void ReportNsPerPixel(benchmark::State& state, int width, int height)
{
    // Giga-pixels per second, inverted: nanoseconds per pixel.
    state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * width * height / 1e9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Two history pictures that take turns as newest and reference, so the
// kernels run on changing content without a copy per picture.
struct Yuy2History
{
    // Has to be declared before a and b: members are initialised in the order of declaration, and
    // both are copied from its first two pictures.
    std::vector<Frame> frames;
    Frame a, b;
    Yuy2History(int width, int height) : frames(Yuy2Frames(width, height)), a(frames[1]), b(frames[0]) {}
};

void BM_Sorvent(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    Yuy2History history(width, height);
    bool flip = false;
    for (auto _ : state) {
        Frame& newest = flip ? history.b : history.a;
        const Frame& reference = flip ? history.a : history.b;
        // The line length is in bytes: YUY2 takes two per pixel, so 1280 pixels give 2560. Only
        // the newest picture is handed over as writable, and after the flip it becomes the
        // reference of the next pass.
        sorvent::Filter(newest.data(), reference.data(), width * 2, height);
        benchmark::DoNotOptimize(newest.data());
        flip = !flip;
    }
    ReportNsPerPixel(state, width, height);
}

// Shared body of the three Nubril benchmarks, which differ only in the kernel they pass. One
// filter object serves all passes of a run.
void RunNubril(benchmark::State& state, NubrilKernel kernel)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    Yuy2History history(width, height);
    NubrilFilter filter;
    FilterPicture entries[2] = {};
    // Value-initialised, so the fields not assigned below are zero or null.
    FilterFrameInfo frame{};
    frame.pitch = frame.lineLength = width * 2;
    frame.width = width;
    frame.lines = height;
    frame.bottomLine = height;
    bool flip = false;
    for (auto _ : state) {
        // Both entries are rewritten before each call, because the two pictures swap roles on
        // every pass.
        entries[0] = {flip ? history.b.data() : history.a.data(), 0, 0};
        entries[1] = {flip ? history.a.data() : history.b.data(), 0, 0};
        frame.newest = &entries[0];
        frame.previous = &entries[1];
        filter.Process(&frame, kernel);
        flip = !flip;
    }
    ReportNsPerPixel(state, width, height);
}

void BM_NubrilPlain(benchmark::State& state)
{
    RunNubril(state, NubrilKernel::Plain);
}

void BM_NubrilPlainPrefetch(benchmark::State& state)
{
    RunNubril(state, NubrilKernel::PlainPrefetch);
}

void BM_NubrilSmoothing(benchmark::State& state)
{
    RunNubril(state, NubrilKernel::Smoothing);
}

// One libavfilter graph: buffer -> filter -> buffersink, one thread.
class AvFilterChain
{
public:
    // Builds the graph in the order libavfilter needs: first the two end points, then the
    // description parsed between them, then the configuration that settles formats and links. The
    // outcome of the last two steps goes into m_ok, which callers have to test before pushing
    // pictures.
    AvFilterChain(const char* description, int width, int height) : m_width(width), m_height(height)
    {
        m_graph = avfilter_graph_alloc();
        m_graph->nb_threads = 1;
        char args[256];
        // With a time base of 1/25 the pts simply counts pictures, and the pixel format goes in as
        // its enum number.
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1", width,
                      height, AV_PIX_FMT_YUV422P);
        avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", args, nullptr, m_graph);
        avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, m_graph);
        // The names are seen from the description's side: `outputs` is the open output of the
        // source, which feeds the description's input, and `inputs` is the open input of the sink.
        // The name strings come from av_strdup because avfilter_inout_free releases them with
        // av_free.
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sink;
        m_ok = avfilter_graph_parse_ptr(m_graph, description, &inputs, &outputs, nullptr) >= 0 &&
               avfilter_graph_config(m_graph, nullptr) >= 0;
        // The parser may leave entries in either list, so both are freed whether it succeeded or
        // not.
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        m_out = av_frame_alloc();
    }
    // The source and sink contexts belong to the graph and go with avfilter_graph_free, so they
    // are not freed on their own.
    ~AvFilterChain()
    {
        for (AVFrame* f : m_frames)
            av_frame_free(&f);
        av_frame_free(&m_out);
        avfilter_graph_free(&m_graph);
    }
    bool Ok() const { return m_ok; }

    // Copies the planar pictures into reference-counted AVFrames before the timing starts, so that
    // Push can hand them over without copying pixels. The chain owns these frames until its
    // destructor.
    void SetFrames(const std::vector<Frame>& planes)
    {
        for (const Frame& p : planes) {
            AVFrame* f = av_frame_alloc();
            f->format = AV_PIX_FMT_YUV422P;
            f->width = m_width;
            f->height = m_height;
            av_frame_get_buffer(f, 32);
            // The planes lie one after another. At 1280 × 720, U starts at byte 921600 and V at
            // 1382400.
            const std::uint8_t* src[4] = {p.data(), p.data() + m_width * m_height,
                                          p.data() + m_width * m_height * 3 / 2, nullptr};
            const int strides[4] = {m_width, m_width / 2, m_width / 2, 0};
            // Copied line by line, since the AVFrame's lines may be padded for alignment while
            // those of the source are packed.
            av_image_copy(f->data, f->linesize, src, strides, AV_PIX_FMT_YUV422P, m_width, m_height);
            m_frames.push_back(f);
        }
    }

    // Sends one stored picture through the graph and throws away whatever comes out. The pts has
    // to keep rising although the same few pictures come round again.
    void Push(size_t index, std::int64_t pts)
    {
        m_frames[index]->pts = pts;
        // KEEP_REF leaves our frame intact for its next turn; without it the source would take
        // over the reference and leave the frame empty.
        av_buffersrc_add_frame_flags(m_source, m_frames[index], AV_BUFFERSRC_FLAG_KEEP_REF);
        // Drained until the sink has nothing more: a filter that looks at later pictures may give
        // none for an early push. Each output is unreferenced so that its buffer can be reused.
        while (av_buffersink_get_frame(m_sink, m_out) >= 0)
            av_frame_unref(m_out);
    }

private:
    int m_width, m_height;
    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    AVFrame* m_out = nullptr;
    std::vector<AVFrame*> m_frames;
    bool m_ok = false;
};

void RunAvFilter(benchmark::State& state, const char* description)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    AvFilterChain chain(description, width, height);
    if (!chain.Ok()) {
        state.SkipWithError("filter graph not configured");
        return;
    }
    chain.SetFrames(Yuv422pFrames(Yuy2Frames(width, height), width, height));
    std::int64_t pts = 0;
    for (auto _ : state) {
        // The picture index wraps while the pts does not: pass 9 sends picture 1 with pts 9.
        chain.Push(static_cast<size_t>(pts % kFrameCount), pts);
        ++pts;
    }
    ReportNsPerPixel(state, width, height);
}

void BM_hqdn3d(benchmark::State& state)
{
    RunAvFilter(state, "hqdn3d");
}

void BM_atadenoise(benchmark::State& state)
{
    RunAvFilter(state, "atadenoise");
}

// Each Args pair arrives as range(0), the width, and range(1), the height. The macro starts in the
// middle of a call chain, so it has to follow a `->`.
#define NOISE_SIZES Args({1280, 720})->Args({720, 576})->Unit(benchmark::kMicrosecond)->MinTime(0.3)

BENCHMARK(BM_hqdn3d)->NOISE_SIZES;
BENCHMARK(BM_atadenoise)->NOISE_SIZES;
BENCHMARK(BM_Sorvent)->NOISE_SIZES;
BENCHMARK(BM_NubrilPlain)->NOISE_SIZES;
BENCHMARK(BM_NubrilPlainPrefetch)->NOISE_SIZES;
BENCHMARK(BM_NubrilSmoothing)->NOISE_SIZES;

} // namespace
