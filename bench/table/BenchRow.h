#pragma once

// One row of the benchmark table (scripts/bench): a figure of ours beside the
// same figure of a reference measured in the same run, and the goal.
//
// `ours` and `reference` are benchmark names as Google Benchmark prints them
// ("BM_SignalEmit/1"); `reference` may be empty when the goal is absolute.
// `figure` is "real_time", "cpu_time" or the name of a counter. `ratio` is
// "ours/ref" or "ref/ours" (the latter for "n times smaller" goals). `goal`
// is a comparison ("<= 1.15", ">= 3", "< 5") applied to the ratio, or to our
// figure when there is no reference.
//
// The row travels in the program's JSON context, so scripts/bench needs no
// list of benchmarks: a new program that declares rows shows up by itself.
struct BenchRow {
    const char* what;
    const char* ours;
    const char* reference;
    const char* figure;
    const char* ratio;
    const char* goal;
};

namespace BenchTable {
// Adds `row` to the program's context; returns a value to initialise a
// static with, so rows can be declared beside the benchmarks they name.
int Declare(const BenchRow& row);
// Pins the program to the core it starts on (goals measured on one core);
// TESSALY_BENCH_CPU chooses the core, TESSALY_BENCH_PIN=0 leaves it free.
int PinToOneCore();
}  // namespace BenchTable

#define TESSALY_BENCH_CONCAT2(a, b) a##b
#define TESSALY_BENCH_CONCAT(a, b) TESSALY_BENCH_CONCAT2(a, b)
#define TESSALY_BENCH_ROW(...) \
    static const int TESSALY_BENCH_CONCAT(tessalyBenchRow, __LINE__) = BenchTable::Declare(BenchRow {__VA_ARGS__})
#define TESSALY_BENCH_ONE_CORE() \
    static const int TESSALY_BENCH_CONCAT(tessalyBenchPin, __LINE__) = BenchTable::PinToOneCore()
