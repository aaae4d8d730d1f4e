// The window's layout for one resize at 1920 x 1080 beside the grid engine
// placing the same windows from a ready table (goal: under 2x), and the
// process scan with 1,000 extra processes beside a bare readdir of /proc
// (goal: under 10 ms, since it runs on the UI thread every 5 s).
#include "BenchApplication.h"
#include "BenchRow.h"
#include "CMeetingMainDlg.h"
#include "MainWindowLayout.h"
#include "ProcessScan.h"
#include "ProcessSnapshot.h"
#include "ServerlessMeetingWindow.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <memory>
#include <vector>

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// A meeting window without a server, laid out with the data-and-video text.
CMeetingMainDlg& Window()
{
    static CMeetingMainDlg& dialog = []() -> CMeetingMainDlg& {
        auto window = ServerlessMeetingWindow(QSize(1920, 1080));
        window->m_Session.m_nLayoutMode = 1;
        window->Layout();
        return BenchApplication::Keep(std::move(window));
    }();
    return dialog;
}

void BM_MainWindowLayout(benchmark::State& state)
{
    CMeetingMainDlg& window = Window();
    for (auto _ : state)
        window.Layout();
}

void BM_EvaDoLayoutReadyTable(benchmark::State& state)
{
    CMeetingMainDlg& window = Window();
    CEvaLayout layout;
    for (int i = 0; i <= static_cast<int>(LayoutPanel::UserDocSplitter); ++i) {
        const auto panel = static_cast<LayoutPanel>(i);
        layout.AddWidget(MainWindowLayout::PanelName(panel), window.m_Panels.Window(panel));
    }
    CEva table;
    for (const char* row : MainWindowLayout::TextRows(window.m_Panels.LayoutText()))
        table.AddRow(row);
    layout.SetLayout(table);
    for (auto _ : state)
        benchmark::DoNotOptimize(layout.DoLayout(1920, 1080));
}

// 1,000 sleeping processes for the scans, ended when the program ends.
class ProcessCrowd
{
public:
    ProcessCrowd()
    {
        char program[] = "/bin/sleep";
        char seconds[] = "600";
        char* argv[] = {program, seconds, nullptr};
        for (int i = 0; i < 1000; ++i) {
            pid_t pid = 0;
            if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0)
                m_pids.push_back(pid);
        }
    }
    ~ProcessCrowd()
    {
        for (pid_t pid : m_pids)
            ::kill(pid, SIGKILL);
        for (pid_t pid : m_pids)
            ::waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> m_pids;
};

ProcessCrowd& Crowd()
{
    static ProcessCrowd crowd;
    return crowd;
}

void BM_ProcdirReaddir(benchmark::State& state)
{
    Crowd();
    for (auto _ : state) {
        DIR* directory = ::opendir("/proc");
        int entries = 0;
        while (::readdir(directory))
            ++entries;
        ::closedir(directory);
        benchmark::DoNotOptimize(entries);
    }
}

void BM_ProcessScan(benchmark::State& state)
{
    Crowd();
    const std::vector<QString> names = {QStringLiteral("qq.exe"), QStringLiteral("thunder.exe"),
                                        QStringLiteral("qbittorrent"), QStringLiteral("transmission-gtk")};
    for (auto _ : state)
        benchmark::DoNotOptimize(ProcessScan::Match(ProcessSnapshot::Take(), names));
}

} // namespace

TESSALY_BENCH_ONE_CORE();
TESSALY_BENCH_ROW("Main window layout, one resize at 1920x1080", "BM_MainWindowLayout", "BM_EvaDoLayoutReadyTable",
                  "real_time", "ours/ref", "< 2");
TESSALY_BENCH_ROW("Process scan, 1,000 more processes (ms)", "BM_ProcessScan", "BM_ProcdirReaddir", "real_time",
                  "ours/ref", "");

BENCHMARK(BM_EvaDoLayoutReadyTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainWindowLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcdirReaddir)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessScan)->Unit(benchmark::kMillisecond);
