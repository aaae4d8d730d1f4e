/*
 * Called during static initialisation through the header's macros, it writes each declared row,
 * and the pinned core if pinning worked, into Google Benchmark's custom context.
 */
#include "BenchRow.h"

#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace BenchTable {

int Declare(const BenchRow& row) {
    // Numbered in declaration order so the table keeps the order of the file.
    static int count = 0;
    ++count;
    char key[32];
    // Padded to three digits, so the keys sort as text in declaration order up to 999 rows: the
    // third gets tessaly.row.003.
    std::snprintf(key, sizeof key, "tessaly.row.%03d", count);
    const std::string value = std::string(row.what) + " | " + row.ours + " | " + (row.reference ? row.reference : "") +
                              " | " + row.figure + " | " + row.ratio + " | " + row.goal;
    benchmark::AddCustomContext(key, value);
    return count;
}

int PinToOneCore() {
    const char* pin = std::getenv("TESSALY_BENCH_PIN");
    if (pin && std::strcmp(pin, "0") == 0) return 0;
    const char* chosen = std::getenv("TESSALY_BENCH_CPU");
    // atoi gives 0 for text that is no number, which selects core 0; sched_getcpu gives -1 on
    // failure.
    const int cpu = chosen ? std::atoi(chosen) : sched_getcpu();
    if (cpu < 0) return 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) return 0;
    benchmark::AddCustomContext("tessaly.pinned_cpu", std::to_string(cpu));
    return 1;
}

}  // namespace BenchTable
