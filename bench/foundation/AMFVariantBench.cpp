// Settings bytes of a 1,000-participant roster (an array of 1,000 maps of 12
// fields): Serialize and Deserialize throughput next to memcpy of the same
// bytes. The goal: Deserialize at least a tenth of memcpy.
#include "AMFVariant.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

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

}  // namespace

BENCHMARK(BM_Serialize);
BENCHMARK(BM_SerializeIntoBuffer);
BENCHMARK(BM_Deserialize);
BENCHMARK(BM_Memcpy);
