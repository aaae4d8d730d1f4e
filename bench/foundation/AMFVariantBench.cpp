// Settings bytes of a 1,000-participant roster (an array of 1,000 maps of 12
// fields): Serialize and Deserialize beside librtmp's AMF codec on the same
// bytes, and memcpy as the floor. The goal: ours at least as fast as librtmp's,
// although ours copies every text and checks every length and the depth, while
// librtmp's decoder points into the input.
#include "AMFVariant.h"
#include "BenchRow.h"

#include <benchmark/benchmark.h>
#include <librtmp/amf.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

AMFVariant Roster() {
    AMFVariant roster = AMFVariant::MakeArray();
    for (unsigned i = 0; i < 1000; ++i) {
        AMFVariant p;
        p["userId"] = 100000u + i;
        p["name"] = "participant " + std::to_string(i);
        p["role"] = int(i % 4);
        p["kind"] = 0;
        p["camCount"] = 1;
        p["bSpeakerAllow"] = (i % 3) == 0;
        p["bVideo"] = true;
        p["status"] = int(i % 5);
        p["joinTime"] = 1700000000.0 + i;
        p["ip"] = "127.0.0." + std::to_string(i % 250);
        p["feedback"] = "";
        p["level"] = 0.5;
        roster.PushToArray(std::move(p));
    }
    return roster;
}

void BM_Serialize(benchmark::State& state) {
    const AMFVariant roster = Roster();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = roster.Serialize();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The same into one reused buffer: the encoder without the allocator's cost
// of a fresh quarter-megabyte string each time.
void BM_SerializeIntoBuffer(benchmark::State& state) {
    const AMFVariant roster = Roster();
    std::string out;
    for (auto _ : state) {
        out.clear();
        roster.Serialize(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void BM_Deserialize(benchmark::State& state) {
    const std::string bytes = Roster().Serialize();
    for (auto _ : state) {
        AMFVariant value;
        const bool ok = AMFVariant::Deserialize(bytes, value);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(&value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_Memcpy(benchmark::State& state) {
    const std::string bytes = Roster().Serialize();
    std::string copy(bytes.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// librtmp reads the same standard AMF0 bytes (the roster holds no typed
// numbers only when every number is a double, so it gets its own roster).
AMFVariant DoubleRoster() {
    AMFVariant roster = Roster();
    for (size_t i = 0; i < roster.MapSize(); ++i)
        for (auto& [key, value] : roster[i])
            if (value.IsNumber()) value = value.AsDouble();
    return roster;
}

void BM_DeserializeStandard(benchmark::State& state) {
    const std::string bytes = DoubleRoster().Serialize();
    for (auto _ : state) {
        AMFVariant value;
        const bool ok = AMFVariant::Deserialize(bytes, value);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(&value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_SerializeStandardIntoBuffer(benchmark::State& state) {
    const AMFVariant roster = DoubleRoster();
    std::string out;
    for (auto _ : state) {
        out.clear();
        roster.Serialize(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void BM_LibrtmpDecode(benchmark::State& state) {
    const std::string bytes = DoubleRoster().Serialize();
    for (auto _ : state) {
        AMFObject object {};
        const int read = AMF_Decode(&object, bytes.data(), static_cast<int>(bytes.size()), FALSE);
        if (read != static_cast<int>(bytes.size())) state.SkipWithError("librtmp did not read the roster");
        benchmark::DoNotOptimize(object.o_props);
        AMF_Reset(&object);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// librtmp encodes an object's properties; the decoded roster is one unnamed
// strict array property, written into a buffer as large as our bytes plus room.
void BM_LibrtmpEncode(benchmark::State& state) {
    const std::string bytes = DoubleRoster().Serialize();
    AMFObject object {};
    if (AMF_Decode(&object, bytes.data(), static_cast<int>(bytes.size()), FALSE) <= 0)
        return state.SkipWithError("librtmp did not read the roster");
    std::vector<char> out(bytes.size() * 2);
    size_t written = 0;
    for (auto _ : state) {
        char* end = AMFProp_Encode(AMF_GetProp(&object, nullptr, 0), out.data(), out.data() + out.size());
        if (!end) return state.SkipWithError("librtmp did not write the roster");
        written = static_cast<size_t>(end - out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    AMF_Reset(&object);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
    state.counters["bytes"] = static_cast<double>(written);
}

}  // namespace

TESSALY_BENCH_ONE_CORE();
TESSALY_BENCH_ROW("AMF decode, 1,000-participant roster", "BM_DeserializeStandard", "BM_LibrtmpDecode",
                  "bytes_per_second", "ours/ref", ">= 1");
TESSALY_BENCH_ROW("AMF encode, 1,000-participant roster", "BM_SerializeStandardIntoBuffer", "BM_LibrtmpEncode",
                  "bytes_per_second", "ours/ref", ">= 1");

BENCHMARK(BM_DeserializeStandard);
BENCHMARK(BM_SerializeStandardIntoBuffer);
BENCHMARK(BM_LibrtmpDecode);
BENCHMARK(BM_LibrtmpEncode);
BENCHMARK(BM_Serialize);
BENCHMARK(BM_SerializeIntoBuffer);
BENCHMARK(BM_Deserialize);
BENCHMARK(BM_Memcpy);
