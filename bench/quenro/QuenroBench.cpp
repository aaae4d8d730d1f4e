/*
 * Measures the Tight encoder and decoder on 1920 × 1080 frames and sets the encoder beside bare
 * zlib and libjpeg-turbo working on the same pixels. The frames are made on first use, kept in
 * static storage and shared between benchmarks. An encoder is set up by Prepare, fed with PutRect
 * or PutCopy and then drained with GetResult until that returns something other than zero. The
 * comparison rows refer to benchmarks by their registered names, so renaming a benchmark means
 * changing its rows too.
 */
#include "BenchRow.h"
#include "CTightDecoder.h"
#include "CTightEncoder.h"
#include "DesktopScreen.h"
#include "SyntheticScreen.h"
#include "TightTuning.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// 32 bits per pixel, 24 of them used, little-endian, with red at bit 16, green at 8 and blue at 0.
// In memory that is blue, green, red, unused, the layout libjpeg-turbo calls TJPF_BGRX. A pixel of
// red 0x11, green 0x22, blue 0x33 is stored as 33 22 11 00.
constexpr PixelFormat kScreen32 {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}};
constexpr int kCompressLevel = 6;
constexpr int kQualityLevel = 5;

const std::vector<std::uint8_t>& Frame(SyntheticScreen::Kind kind)
{
    // The order has to follow the values of SyntheticScreen::Kind, which index the array below.
    // The first call makes all three frames, about 8 MB each, whichever kind it asks for.
    static const std::vector<std::uint8_t> frames[] = {
        SyntheticScreen::ToFormat(SyntheticScreen::Make(SyntheticScreen::Kind::Text, kWidth, kHeight, 1), kScreen32),
        SyntheticScreen::ToFormat(SyntheticScreen::Make(SyntheticScreen::Kind::Mixed, kWidth, kHeight, 2), kScreen32),
        SyntheticScreen::ToFormat(SyntheticScreen::Make(SyntheticScreen::Kind::Photo, kWidth, kHeight, 3), kScreen32),
    };
    return frames[static_cast<int>(kind)];
}

// Realistic frames painted by Qt (text in DejaVu at 96 dpi).
const std::vector<std::uint8_t>& Desktop(DesktopScreen::Kind kind)
{
    // Filled one kind at a time, on first request. Adding to a std::map leaves its other elements
    // in place, so references returned earlier stay valid. There is no lock, so calls have to come
    // from one thread at a time.
    static std::map<DesktopScreen::Kind, std::vector<std::uint8_t>> frames;
    auto it = frames.find(kind);
    if (it == frames.end())
        it = frames.emplace(kind, SyntheticScreen::ToFormat(DesktopScreen::Make(kind, kWidth, kHeight), kScreen32)).first;
    return it->second;
}

// One encoder result with its own copy of the bytes, so it does not depend on the encoder's output
// buffer.
struct Encoded {
    CodecRect rect;
    std::vector<std::uint8_t> bytes;
};

// Gives every benchmark the same starting state. Local and remote formats are equal, so no change
// of pixel format is asked for. A negative quality, used by the "default" cases, is passed on as
// 0xFF; 5 is passed on as 5.
void Prepare(CTightEncoder& encoder, int quality)
{
    encoder.Init();
    encoder.SetLocalFormat(kScreen32, kWidth, kHeight);
    encoder.SetRemoteFormat(kScreen32);
    encoder.SetCompressLevel(kCompressLevel);
    encoder.SetQualityLevel(quality < 0 ? 0xFF : static_cast<unsigned>(quality));
}

// Whole frames through the Tight encoder, one core, streams kept as a viewer session keeps them.
void TightEncodeFrame(benchmark::State& state, const std::vector<std::uint8_t>& frame, int quality)
{
    CTightEncoder encoder;
    Prepare(encoder, quality);
    const CodecRect whole {0, 0, kWidth, kHeight};
    std::size_t bytes = 0;
    std::size_t results = 0;
    for (auto _ : state) {
        encoder.PutRect(frame.data(), whole);
        CodecRect rect {};
        const std::uint8_t* data = nullptr;
        int length = 0;
        // Reset on each pass, so the counters show the last frame and not a sum over all passes.
        bytes = 0;
        results = 0;
        // One rectangle may come back as several results. They are all taken before the next
        // PutRect, and the pixels are not copied out, only their lengths added.
        while (encoder.GetResult(&rect, &data, &length) == 0) {
            bytes += static_cast<std::size_t>(length);
            ++results;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    // 100 frames are 207.36 million pixels; done in 2 s that gives 103.68 MPix/s.
    state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                  benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["results"] = static_cast<double>(results);
}

void TightEncode(benchmark::State& state, SyntheticScreen::Kind kind, int quality)
{
    TightEncodeFrame(state, Frame(kind), quality);
}

// The frame is fetched as an argument, so painting it is over before the timed loop begins. The
// same holds for TightEncode.
void TightEncodeDesktop(benchmark::State& state, DesktopScreen::Kind kind, int quality)
{
    TightEncodeFrame(state, Desktop(kind), quality);
}

// The floor for photos: libjpeg-turbo on the same frame at the same quality and 4:2:0.
void JpegLimit(benchmark::State& state)
{
    const std::vector<std::uint8_t>& frame = Frame(SyntheticScreen::Kind::Photo);
    tjhandle handle = tjInitCompress();
    // The worst-case size for these dimensions. It is needed because TJFLAG_NOREALLOC forbids the
    // library to enlarge the buffer.
    unsigned long size = tjBufSize(kWidth, kHeight, TJSAMP_420);
    std::vector<unsigned char> out(size);
    for (auto _ : state) {
        // Both variables are in and out parameters: `length` goes in as the capacity and comes
        // back as the compressed size, so they are set again on each pass.
        unsigned char* buffer = out.data();
        unsigned long length = size;
        tjCompress2(handle, frame.data(), kWidth, kWidth * 4, kHeight, TJPF_BGRX, &buffer, &length, TJSAMP_420,
                    kTightTuning[kQualityLevel].jpegQuality, TJFLAG_NOREALLOC);
        state.counters["bytes"] = static_cast<double>(length);
    }
    tjDestroy(handle);
    state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// The same libjpeg-turbo work cut into the strips the tuning table gives Tight
// (area 65536 / width 1920 = 34 rows), to separate strip cost from encoder cost.
void JpegLimitStrips(benchmark::State& state)
{
    const std::vector<std::uint8_t>& frame = Frame(SyntheticScreen::Kind::Photo);
    // The strip area comes from the row for the compression level, while the JPEG quality below
    // comes from the row for the quality level.
    const int rows = kTightTuning[kCompressLevel].maxRectArea / kWidth;
    tjhandle handle = tjInitCompress();
    unsigned long size = tjBufSize(kWidth, rows, TJSAMP_420);
    std::vector<unsigned char> out(size);
    for (auto _ : state) {
        std::size_t total = 0;
        // With 34 rows a strip, 1080 rows make 31 full strips and a last one of 26, which std::min
        // cuts to size. Each strip is a complete JPEG with its own headers, written over the one
        // before; only the lengths are summed.
        for (int y = 0; y < kHeight; y += rows) {
            unsigned char* buffer = out.data();
            unsigned long length = size;
            tjCompress2(handle, frame.data() + static_cast<std::size_t>(y) * kWidth * 4, kWidth, kWidth * 4,
                        std::min(rows, kHeight - y), TJPF_BGRX, &buffer, &length, TJSAMP_420,
                        kTightTuning[kQualityLevel].jpegQuality, TJFLAG_NOREALLOC);
            total += length;
        }
        state.counters["bytes"] = static_cast<double>(total);
    }
    tjDestroy(handle);
    state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// The floor for text: zlib deflating the raw pixels at the Full-colour level.
void DeflateFrame(benchmark::State& state, const std::vector<std::uint8_t>& frame)
{
    // Sized from compressBound for the whole frame, so that one deflate call can take all of it.
    std::vector<std::uint8_t> out(compressBound(frame.size()));
    const int level = kTightTuning[kCompressLevel].fullColourZlibLevel;
    for (auto _ : state) {
        // A new stream each time, so no pass can refer back to the frame before it; the encoder's
        // benchmarks keep their streams instead. Setting up and freeing the stream are part of the
        // measured time. The zeroed allocator fields make zlib use its default ones.
        z_stream z {};
        deflateInit2(&z, level, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY);
        z.next_in = const_cast<std::uint8_t*>(frame.data());
        z.avail_in = static_cast<uInt>(frame.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        // A sync flush writes out everything pending up to a byte boundary but does not end the
        // stream.
        deflate(&z, Z_SYNC_FLUSH);
        // The bytes written are the capacity minus what is left of it.
        state.counters["bytes"] = static_cast<double>(out.size() - z.avail_out);
        deflateEnd(&z);
    }
    state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void DeflateLimit(benchmark::State& state)
{
    DeflateFrame(state, Frame(SyntheticScreen::Kind::Text));
}

void DeflateDesktop(benchmark::State& state, DesktopScreen::Kind kind)
{
    DeflateFrame(state, Desktop(kind));
}

// Scrolling the editor by three lines: the moved lines as one CopyRect and
// the lines that came into view, against encoding the scrolled frame whole.
void TightScroll(benchmark::State& state, bool copy)
{
    // Both variants send this already scrolled frame; they differ only in how much of it goes
    // through PutRect.
    const std::vector<std::uint8_t>& frame = Desktop(DesktopScreen::Kind::EditorScrolled);
    CTightEncoder encoder;
    Prepare(encoder, -1);
    const int line = DesktopScreen::EditorLineHeight();
    // Scroll distance in pixels: with a line height of 20 and three lines it would be 60.
    const int shift = DesktopScreen::kScrollLines * line;
    const int top = DesktopScreen::EditorTextTop();
    const int bottom = kHeight - 22;
    // Covers the text rows from `top` down to `bottom - shift`, the part whose content was on
    // screen before the scroll.
    const CodecRect moved {0, static_cast<std::uint16_t>(top), kWidth, static_cast<std::uint16_t>(bottom - top - shift)};
    // Starts one line above the end of `moved`, so that line is encoded again along with the new
    // ones. With a line height of 20 and a shift of 60, `bottom` is 1058, `moved` ends at row 998
    // and `fresh` covers rows 978 to 1057.
    const CodecRect fresh {0, static_cast<std::uint16_t>(bottom - shift - line), kWidth,
                           static_cast<std::uint16_t>(shift + line)};
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        CodecRect rect {};
        const std::uint8_t* data = nullptr;
        int length = 0;
        if (copy) {
            // The negative offset means the content went up. The results of the copy are taken out
            // before the new lines are put in.
            encoder.PutCopy(CodecPoint {0, -shift}, moved);
            while (encoder.GetResult(&rect, &data, &length) == 0)
                bytes += static_cast<std::size_t>(length);
            encoder.PutRect(frame.data(), fresh);
        } else {
            encoder.PutRect(frame.data(), CodecRect {0, 0, kWidth, kHeight});
        }
        // Drains the PutRect of either branch; for the copy variant it adds to the bytes already
        // counted.
        while (encoder.GetResult(&rect, &data, &length) == 0)
            bytes += static_cast<std::size_t>(length);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Our decoder on one frame's results, from fresh streams each time.
void Decode(benchmark::State& state, SyntheticScreen::Kind kind, int quality)
{
    // The frame is encoded once, outside the loop, so only decoding is timed.
    CTightEncoder encoder;
    Prepare(encoder, quality);
    encoder.PutRect(Frame(kind).data(), CodecRect {0, 0, kWidth, kHeight});
    std::vector<Encoded> results;
    CodecRect rect {};
    const std::uint8_t* data = nullptr;
    int length = 0;
    while (encoder.GetResult(&rect, &data, &length) == 0)
        results.push_back({rect, std::vector<std::uint8_t>(data, data + length)});
    CTightDecoder decoder;
    // Has to be the format and size given to the encoder in Prepare, as the results do not carry
    // them.
    decoder.SetFormat(kScreen32, kWidth, kHeight);
    for (auto _ : state) {
        // The first compressed result carries all four reset bits, so every pass starts afresh.
        for (const Encoded& result : results) {
            // The results have to go in the order the encoder gave them, since the Tight zlib
            // streams run on from one rectangle to the next.
            if (decoder.Decode(result.rect, result.bytes.data(), result.bytes.size()) != 0)
                state.SkipWithError("a result did not decode");
        }
    }
    state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                  benchmark::Counter::kIsRate);
}

using Kind = SyntheticScreen::Kind;
// The size rows of text and office frames are figures without a goal: how a
// frame is cut into rectangles and filtered is fixed by the encoding rules (and
// pinned by the same-bytes tests), so the bytes cannot chase deflate's.
constexpr const char* kSizeIsFixed = "none: bytes fixed by the encoding rules, pinned by the same-bytes tests";
TESSALY_BENCH_ONE_CORE();
// A row holds a title, our benchmark, the reference, the counter compared, the direction of the
// ratio and the goal. If ours takes 23 ms and the reference 20 ms, the ratio is 1.15 and just
// meets this goal.
TESSALY_BENCH_ROW("Tight, photo-like frame, quality 5, time", "TightEncode/photo_quality5", "JpegLimitStrips",
                  "cpu_time", "ours/ref", "<= 1.15");
// The same benchmark against a single JPEG of the whole frame; the goal is left empty.
TESSALY_BENCH_ROW("Tight, photo-like frame, quality 5, whole-frame JPEG", "TightEncode/photo_quality5", "JpegLimit",
                  "cpu_time", "ours/ref", "");
TESSALY_BENCH_ROW("Tight, synthetic text frame, time", "TightEncode/text_default", "DeflateLimit", "cpu_time",
                  "ours/ref", "< 1");
// For sizes the ratio is turned round, so larger is better: 100000 bytes from deflate against
// 125000 of ours gives 0.8.
TESSALY_BENCH_ROW("Tight, synthetic text frame, size", "TightEncode/text_default", "DeflateLimit", "bytes", "ref/ours",
                  kSizeIsFixed);
TESSALY_BENCH_ROW("Tight, editor, time", "TightEncodeDesktop/editor", "DeflateDesktop/editor", "cpu_time", "ours/ref",
                  "< 1");
TESSALY_BENCH_ROW("Tight, editor, size", "TightEncodeDesktop/editor", "DeflateDesktop/editor", "bytes", "ref/ours",
                  kSizeIsFixed);
TESSALY_BENCH_ROW("Tight, terminal, time", "TightEncodeDesktop/terminal", "DeflateDesktop/terminal", "cpu_time",
                  "ours/ref", "< 1");
TESSALY_BENCH_ROW("Tight, terminal, size", "TightEncodeDesktop/terminal", "DeflateDesktop/terminal", "bytes",
                  "ref/ours", kSizeIsFixed);
TESSALY_BENCH_ROW("Tight, web page, time", "TightEncodeDesktop/webpage", "DeflateDesktop/webpage", "cpu_time",
                  "ours/ref", "< 1");
TESSALY_BENCH_ROW("Tight, web page, size", "TightEncodeDesktop/webpage", "DeflateDesktop/webpage", "bytes",
                  "ref/ours", kSizeIsFixed);
TESSALY_BENCH_ROW("Tight, spreadsheet, time", "TightEncodeDesktop/spreadsheet", "DeflateDesktop/spreadsheet",
                  "cpu_time", "ours/ref", "< 1");
TESSALY_BENCH_ROW("Tight, spreadsheet, size", "TightEncodeDesktop/spreadsheet", "DeflateDesktop/spreadsheet", "bytes",
                  "ref/ours", kSizeIsFixed);
// Here the reference is our own encoder sending the whole scrolled frame, so the rows show what
// CopyRect saves.
TESSALY_BENCH_ROW("Tight, editor scrolled 3 lines: CopyRect and new lines, time", "TightScroll/copy",
                  "TightScroll/whole", "cpu_time", "ours/ref", "");
TESSALY_BENCH_ROW("Tight, editor scrolled 3 lines: CopyRect and new lines, size", "TightScroll/copy",
                  "TightScroll/whole", "bytes", "ref/ours", "");
using Desk = DesktopScreen::Kind;
// BENCHMARK_CAPTURE registers the name as function/case, here TightEncodeDesktop/editor, which is
// the text the rows above use. A quality of -1 selects the default case in Prepare.
BENCHMARK_CAPTURE(TightEncodeDesktop, editor, Desk::Editor, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TightEncodeDesktop, terminal, Desk::Terminal, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TightEncodeDesktop, webpage, Desk::WebPage, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TightEncodeDesktop, spreadsheet, Desk::Spreadsheet, -1)->Unit(benchmark::kMillisecond);
// No row names this case, so its figures stand alone.
BENCHMARK_CAPTURE(TightEncodeDesktop, webpage_quality5, Desk::WebPage, kQualityLevel)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DeflateDesktop, editor, Desk::Editor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DeflateDesktop, terminal, Desk::Terminal)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DeflateDesktop, webpage, Desk::WebPage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DeflateDesktop, spreadsheet, Desk::Spreadsheet)->Unit(benchmark::kMillisecond);
// The last argument is `copy`: true sends the CopyRect and the new lines, false the whole frame.
BENCHMARK_CAPTURE(TightScroll, copy, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TightScroll, whole, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TightEncode, text_default, Kind::Text, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TightEncode, mixed_default, Kind::Mixed, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TightEncode, photo_default, Kind::Photo, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TightEncode, text_quality5, Kind::Text, kQualityLevel)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TightEncode, mixed_quality5, Kind::Mixed, kQualityLevel)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TightEncode, photo_quality5, Kind::Photo, kQualityLevel)->Unit(benchmark::kMillisecond);
// Registered without a case, so the name in the rows has no slash.
BENCHMARK(JpegLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLimitStrips)->Unit(benchmark::kMillisecond);
BENCHMARK(DeflateLimit)->Unit(benchmark::kMillisecond);
// The decoder has no reference to be compared with, and no row names these three cases.
BENCHMARK_CAPTURE(Decode, text_default, Kind::Text, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, mixed_default, Kind::Mixed, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, photo_quality5, Kind::Photo, kQualityLevel)->Unit(benchmark::kMillisecond);

} // namespace
