// The host's own cost of a full 1920x1080 refresh: UpdateEncoderNext into a viewer
// that discards the bytes, beside the same rectangle through libQuenro alone.
#include "BenchRow.h"
#include "LevelTables.h"
#include "Quenro.h"
#include "SyntheticScreen.h"
#include "UpdateEncoder.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdint>
#include <map>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Used for the frames, for the host's input and for libQuenro's local format alike, so both
// measures read the same pixels. The host is also told bitsPerPixel = 32 separately; the two have
// to agree.
constexpr PixelFormat kScreen32 {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}};
// The levels a share starts with: row 1 of the 16-bit table.
constexpr unsigned kCompressLevel = 8;
constexpr unsigned kQualityLevel = 4;

// CPU seconds per refresh of libQuenro alone, by scene, for the host's ratio in the same run.
std::map<int, double> g_quenroSeconds;

// Counts the calling thread only: time spent waiting, or work done on another thread, does not
// show up in the difference of two calls.
double ThreadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The first call builds all three frames and later calls share them, so both benchmarks encode
// identical bytes. The enum value is the index, so the order of the table must follow
// SyntheticScreen::Kind.
const std::vector<std::uint8_t>& Frame(SyntheticScreen::Kind kind)
{
    static const std::vector<std::uint8_t> frames[] = {
        SyntheticScreen::ToFormat(SyntheticScreen::Make(SyntheticScreen::Kind::Text, kWidth, kHeight, 1), kScreen32),
        SyntheticScreen::ToFormat(SyntheticScreen::Make(SyntheticScreen::Kind::Mixed, kWidth, kHeight, 2), kScreen32),
        SyntheticScreen::ToFormat(SyntheticScreen::Make(SyntheticScreen::Kind::Photo, kWidth, kHeight, 3), kScreen32),
    };
    return frames[static_cast<int>(kind)];
}

void HostFullRefresh(benchmark::State& state, SyntheticScreen::Kind kind)
{
    const std::vector<std::uint8_t>& frame = Frame(kind);
    UpdateEncoder* record = nullptr;
    UpdateEncoderCreate(&record);
    UpdateEncoderAllow256(record, false);
    UpdateEncoderSetRate(record, 32);
    // The update info keeps a pointer to this rectangle and to the frame, so both have to stay
    // alive until the last Next call of the loop.
    const UpdateRect whole {0, 0, kWidth, kHeight};
    UpdateInfo info {};
    info.changedRects = &whole;
    info.changedCount = 1;
    info.framebuffer = frame.data();
    info.screenWidth = kWidth;
    info.screenHeight = kHeight;
    info.bitsPerPixel = 32;
    std::size_t bytes = 0;
    const double cpu0 = ThreadCpuSeconds();
    for (auto _ : state) {
        // Reset in each pass, so the counter shows the size of one refresh and not a sum that
        // grows with the number of passes.
        bytes = 0;
        if (UpdateEncoderBegin(record, &info, kScreen32, true) != 0) {
            state.SkipWithError("begin failed");
            break;
        }
        const char* data = nullptr;
        int length = 0;
        // Next hands the update out in pieces and ends it with a non-zero result. Only the lengths
        // are added up, the bytes themselves are dropped.
        while (UpdateEncoderNext(record, &data, &length) == 0)
            bytes += std::size_t(length);
        benchmark::DoNotOptimize(bytes);
    }
    const double perRefresh = (ThreadCpuSeconds() - cpu0) / double(state.iterations());
    state.counters["bytes"] = double(bytes);
    // Goal: at most 1.1.
    if (g_quenroSeconds.count(int(kind)))
        state.counters["vs_quenro"] = perRefresh / g_quenroSeconds[int(kind)];
    UpdateEncoderFree(record);
}

// Encodes the same full-screen rectangle without the host and leaves its CPU time per refresh for
// HostFullRefresh to divide by.
void QuenroAlone(benchmark::State& state, SyntheticScreen::Kind kind)
{
    const std::vector<std::uint8_t>& frame = Frame(kind);
    EncoderHandle encoder = nullptr;
    Quenro_EncoderCreate(&encoder, 1);
    Quenro_EncoderSetRemoteFormat(encoder, &kRemoteFormat16);
    Quenro_EncoderSetCompressLevel(encoder, kCompressLevel);
    Quenro_EncoderSetQualityLevel(encoder, kQualityLevel);
    Quenro_EncoderSetLocalFormat(encoder, &kScreen32, kWidth, kHeight);
    const CodecRect whole {0, 0, kWidth, kHeight};
    std::size_t bytes = 0;
    const double cpu0 = ThreadCpuSeconds();
    for (auto _ : state) {
        bytes = 0;
        Quenro_EncoderSetStreamHead(encoder);
        int count = 0;
        Quenro_EncoderNumCodecRects(encoder, &whole, &count);
        Quenro_EncoderPutRect(encoder, frame.data(), &whole);
        CodecRect rect {};
        const unsigned char* data = nullptr;
        int length = 0;
        while (Quenro_EncoderGetResult(encoder, &rect, &data, &length) == 0)
            bytes += std::size_t(length);
        // Closing the update can produce output of its own, so the results are drained a second
        // time and counted in the same total.
        Quenro_EncoderPutLastRect(encoder);
        while (Quenro_EncoderGetResult(encoder, &rect, &data, &length) == 0)
            bytes += std::size_t(length);
        benchmark::DoNotOptimize(bytes);
    }
    // Google Benchmark may call this function several times while it looks for a pass count that
    // fills MinTime. Each call overwrites the entry, so the last one stands.
    g_quenroSeconds[int(kind)] = (ThreadCpuSeconds() - cpu0) / double(state.iterations());
    state.counters["bytes"] = double(bytes);
    Quenro_EncoderDelete(encoder);
}

} // namespace
// Benchmarks run in the order they are registered, so each QuenroAlone has to stand before the
// HostFullRefresh of its scene. MinTime(0.5) also ends up in the names as "min_time:0.500", which
// the rows repeat.
BENCHMARK_CAPTURE(QuenroAlone, Text, SyntheticScreen::Kind::Text)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(HostFullRefresh, Text, SyntheticScreen::Kind::Text)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(QuenroAlone, Mixed, SyntheticScreen::Kind::Mixed)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(HostFullRefresh, Mixed, SyntheticScreen::Kind::Mixed)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(QuenroAlone, Photo, SyntheticScreen::Kind::Photo)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(HostFullRefresh, Photo, SyntheticScreen::Kind::Photo)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// vs_quenro: the host's thread CPU per refresh over libQuenro's alone, measured just before.
TESSALY_BENCH_ROW("Full-HD refresh through the host against libQuenro alone, text", "HostFullRefresh/Text/min_time:0.500",
                  "", "vs_quenro", "ours/ref", "<= 1.1");
// The row names no reference benchmark, because vs_quenro is already a ratio.
TESSALY_BENCH_ROW("Full-HD refresh through the host against libQuenro alone, mixed",
                  "HostFullRefresh/Mixed/min_time:0.500", "", "vs_quenro", "ours/ref", "<= 1.1");
TESSALY_BENCH_ROW("Full-HD refresh through the host against libQuenro alone, photo",
                  "HostFullRefresh/Photo/min_time:0.500", "", "vs_quenro", "ours/ref", "<= 1.1");
