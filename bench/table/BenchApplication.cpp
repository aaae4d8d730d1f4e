/*
 * Runs Google Benchmark inside the lifetime of one QApplication, handing that object out through a
 * file-level pointer and draining a list of clean-up functions before it is destroyed.
 */
#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

QApplication* g_application = nullptr;

// Built on the first call, so static initialisers in other files can already register.
std::vector<std::function<void()>>& Ends()
{
    static std::vector<std::function<void()>> ends;
    return ends;
}

} // namespace

QApplication& BenchApplication::Get()
{
    return *g_application;
}

void BenchApplication::AtEnd(std::function<void()> end)
{
    Ends().push_back(std::move(end));
}

int main(int argc, char** argv)
{
    // Benchmarks run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        QApplication application(argc, argv);
        g_application = &application;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // What the benchmarks kept holds widgets: it goes while the application is still there.
        std::vector<std::function<void()>>& ends = Ends();
        // Each function leaves the list before it runs, so one that calls AtEnd() again is picked
        // up by the same loop.
        while (!ends.empty()) {
            std::function<void()> end = std::move(ends.back());
            ends.pop_back();
            end();
        }
        g_application = nullptr;
    }
    return 0;
}
