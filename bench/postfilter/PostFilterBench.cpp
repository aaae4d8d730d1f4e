// The post-filter's conversions against libswscale on the same frames, and a
// whole Transform against its bare conversion, with the heap allocations made
// while it runs counted.
#include "BackProcessGuids.h"
#include "BenchFrames.h"
#include "CBackProcessFilter.h"
#include "CMediaSample.h"
#include "XvidConverter.h"
#include "Yuy2ToPlanar.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so allocations made by static constructors before main are counted
// correctly too.
std::atomic<long long> g_allocations{0};
}

// Replaces the global operator new for the whole program, so allocations inside the filter are
// counted as well as those made here. The standard new[] forwards to this function and is
// therefore included; direct malloc calls are not.
void* operator new(size_t size)
{
    // Relaxed order is enough, as only the total matters and no other data depends on it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Has to match the malloc above, so both forms of delete end in free.
void operator delete(void* p) noexcept
{
    std::free(p);
}

// The sized form, which compilers may call when they know the object's size.
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

constexpr int kWidth = 1280, kHeight = 720;

void ReportNsPerPixel(benchmark::State& state)
{
    state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_OurYuy2To420(benchmark::State& state)
{
    const std::vector<Frame> frames = Yuy2Frames(kWidth, kHeight);
    Frame planes(kWidth * kHeight * 3 / 2);
    size_t i = 0;
    for (auto _ : state) {
        // The chroma planes follow the luma in one buffer: they start at bytes 921600 and 1152000
        // and have lines of 640 bytes.
        Yuy2ToPlanar(frames[i++ % kFrameCount].data(), 2 * kWidth, kWidth, kHeight, planes.data(), kWidth,
                     planes.data() + kWidth * kHeight, planes.data() + kWidth * kHeight * 5 / 4, kWidth / 2);
        benchmark::DoNotOptimize(planes.data());
    }
    ReportNsPerPixel(state);
}

// libswscale from `from` to `to`, unscaled, packed planes as the filter lays them out.
void RunSws(benchmark::State& state, AVPixelFormat from, AVPixelFormat to)
{
    // A source other than YUYV422 is taken to be planar 4:2:0, the only other layout prepared
    // below.
    const std::vector<Frame> frames = from == AV_PIX_FMT_YUYV422 ? Yuy2Frames(kWidth, kHeight) : Yv12Frames(kWidth, kHeight);
    SwsContext* context = sws_getContext(kWidth, kHeight, from, kWidth, kHeight, to, SWS_POINT, nullptr, nullptr, nullptr);
    // Four bytes per pixel, enough for the largest output, BGRA.
    Frame out(kWidth * kHeight * 4);
    int outStrides[4] = {0, 0, 0, 0};
    std::uint8_t* outPlanes[4] = {out.data(), nullptr, nullptr, nullptr};
    if (to == AV_PIX_FMT_YUV420P) {
        outPlanes[1] = out.data() + kWidth * kHeight;
        outPlanes[2] = outPlanes[1] + kWidth * kHeight / 4;
        outStrides[0] = kWidth;
        outStrides[1] = outStrides[2] = kWidth / 2;
    } else {
        // A packed output has a single plane; its lines are 5120 bytes for BGRA, 3840 for BGR24
        // and 2560 for YUYV422.
        outStrides[0] = kWidth * (to == AV_PIX_FMT_BGRA ? 4 : to == AV_PIX_FMT_BGR24 ? 3 : 2);
    }
    size_t i = 0;
    for (auto _ : state) {
        const Frame& in = frames[i++ % kFrameCount];
        const std::uint8_t* inPlanes[4] = {in.data(), nullptr, nullptr, nullptr};
        int inStrides[4] = {2 * kWidth, 0, 0, 0};
        // libswscale expects U at index 1 and V at index 2, but the buffer holds V first. Swapping
        // the pointers gives the right colours without moving data: V is at byte 921600, U at
        // 1152000.
        if (from == AV_PIX_FMT_YUV420P) {
            inPlanes[2] = in.data() + kWidth * kHeight; // YV12: V first
            inPlanes[1] = inPlanes[2] + kWidth * kHeight / 4;
            inStrides[0] = kWidth;
            inStrides[1] = inStrides[2] = kWidth / 2;
        }
        sws_scale(context, inPlanes, inStrides, 0, kHeight, outPlanes, outStrides);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(context);
    ReportNsPerPixel(state);
}

void BM_SwsYuy2To420(benchmark::State& state)
{
    RunSws(state, AV_PIX_FMT_YUYV422, AV_PIX_FMT_YUV420P);
}

// Shared body of the three XvidConverter benchmarks. Prepare runs once with the picture size
// before the loop, so its cost is not in the figure.
void RunXvid(benchmark::State& state, XvidConverter::Output output)
{
    const std::vector<Frame> frames = Yv12Frames(kWidth, kHeight);
    XvidConverter converter;
    converter.Prepare(kWidth, kHeight);
    Frame out(kWidth * kHeight * 4);
    const int bpp = XvidConverter::BytesPerPixel(output);
    size_t i = 0;
    for (auto _ : state) {
        // The output lines are packed, kWidth × bpp bytes each. The last argument is true for the
        // two RGB outputs measured here and false for YUY2.
        converter.Convert(frames[i++ % kFrameCount].data(), kWidth, kHeight, out.data(), kWidth * bpp, output,
                          output != XvidConverter::Output::Yuy2);
        benchmark::DoNotOptimize(out.data());
    }
    ReportNsPerPixel(state);
}

void BM_XvidToRgb32(benchmark::State& state)
{
    RunXvid(state, XvidConverter::Output::Rgb32);
}
// BGRA is the counterpart of DirectShow's RGB32, which also stores blue in the lowest byte.
void BM_SwsToBgra(benchmark::State& state)
{
    RunSws(state, AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGRA);
}
void BM_XvidToRgb24(benchmark::State& state)
{
    RunXvid(state, XvidConverter::Output::Rgb24);
}
void BM_SwsToBgr24(benchmark::State& state)
{
    RunSws(state, AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR24);
}
void BM_XvidToYuy2(benchmark::State& state)
{
    RunXvid(state, XvidConverter::Output::Yuy2);
}
void BM_SwsToYuyv(benchmark::State& state)
{
    RunSws(state, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUYV422);
}

// Describes a kWidth × kHeight video of the given subtype. The sizes have to agree with the
// buffers that BM_TransformYv12ToRgb32 allocates.
CMediaType BenchType(const GUID& subtype)
{
    CMediaType type(MEDIATYPE_Video);
    type.SetSubtype(&subtype);
    type.SetFormatType(&FORMAT_VideoInfo);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = kWidth;
    info->bmiHeader.biHeight = kHeight;
    return type;
}

// The filter's whole Transform, YV12 in and RGB32 out (the bare conversion is BM_XvidToRgb32).
void BM_TransformYv12ToRgb32(benchmark::State& state)
{
    const std::vector<Frame> frames = Yv12Frames(kWidth, kHeight);
    auto* filter = new CBackProcessFilter(nullptr, QString()); // no plug-ins
    // This reference is given back by NonDelegatingRelease at the end of the function.
    filter->NonDelegatingAddRef();
    const CMediaType input = BenchType(MEDIASUBTYPE_YV12);
    const CMediaType output = BenchType(MEDIASUBTYPE_RGB32);
    // No pins or filter graph take part: the two media types are handed to the filter directly,
    // and both before the first Transform.
    filter->CheckInputType(&input);
    filter->SetMediaType(PINDIR_OUTPUT, &output);
    Frame out(kWidth * kHeight * 4);
    std::vector<CMediaSample*> inSamples;
    for (const Frame& f : frames) {
        // One sample per picture, made ahead of the loop so that their creation is neither timed
        // nor counted. The constructor wants a writable pointer, hence the const_cast; `frames`
        // outlives the samples.
        inSamples.push_back(new CMediaSample(nullptr, const_cast<std::uint8_t*>(f.data()), static_cast<std::int32_t>(f.size())));
        inSamples.back()->AddRef();
    }
    CMediaSample outSample(nullptr, out.data(), static_cast<std::int32_t>(out.size()));
    outSample.AddRef();
    size_t i = 0;
    // Read after all the setup, so only allocations from here on count. Those made in a first pass
    // are spread over the run: 3 of them in 300 passes show as 0.01 per frame.
    const long long before = g_allocations.load();
    for (auto _ : state) {
        filter->Transform(inSamples[i++ % kFrameCount], &outSample);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
    for (CMediaSample* s : inSamples)
        delete s;
    filter->NonDelegatingRelease();
    ReportNsPerPixel(state);
}

// Like a call chain without its beginning: it has to follow a `->`. Each benchmark runs for at
// least 0.3 s.
#define CONVERSION Unit(benchmark::kMicrosecond)->MinTime(0.3)

BENCHMARK(BM_OurYuy2To420)->CONVERSION;
BENCHMARK(BM_SwsYuy2To420)->CONVERSION;
BENCHMARK(BM_XvidToRgb32)->CONVERSION;
BENCHMARK(BM_SwsToBgra)->CONVERSION;
BENCHMARK(BM_XvidToRgb24)->CONVERSION;
BENCHMARK(BM_SwsToBgr24)->CONVERSION;
BENCHMARK(BM_XvidToYuy2)->CONVERSION;
BENCHMARK(BM_SwsToYuyv)->CONVERSION;
BENCHMARK(BM_TransformYv12ToRgb32)->CONVERSION;

} // namespace
