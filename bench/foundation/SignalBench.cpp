// Emission cost per connected slot next to a plain virtual call doing the same
// work: the goal is under three times. Both call into another file, so each
// is a real call.
#include "BenchReceivers.h"
#include "BenchRow.h"
#include "CSignal.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_VirtualCall(benchmark::State& state) {
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < state.range(0); ++i) listeners.push_back(MakeListener());
    int value = 1;
    for (auto _ : state) {
        for (auto& listener : listeners) listener->OnValue(value);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SignalEmit(benchmark::State& state) {
    std::vector<std::unique_ptr<SlotCounter>> counters;
    CSignal1<int> signal;
    for (int i = 0; i < state.range(0); ++i) {
        counters.push_back(std::make_unique<SlotCounter>());
        signal.Connect(counters.back().get(), &SlotCounter::OnSlot);
    }
    int value = 1;
    for (auto _ : state) {
        signal.Emit(value);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

TESSALY_BENCH_ONE_CORE();
TESSALY_BENCH_ROW("Signal emission, 1 slot", "BM_SignalEmit/1", "BM_VirtualCall/1", "cpu_time", "ours/ref", "<= 3");
TESSALY_BENCH_ROW("Signal emission, 8 slots", "BM_SignalEmit/8", "BM_VirtualCall/8", "cpu_time", "ours/ref", "<= 3");
TESSALY_BENCH_ROW("Signal emission, 64 slots", "BM_SignalEmit/64", "BM_VirtualCall/64", "cpu_time", "ours/ref", "<= 3");

BENCHMARK(BM_VirtualCall)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_SignalEmit)->Arg(1)->Arg(8)->Arg(64);
