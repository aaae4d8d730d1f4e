#include <benchmark/benchmark.h>

#include "BenchRow.h"

#include "CVideoDlg.h"
#include "CVideoPanelDlg.h"
#include "TestMeetingCore.h"
#include "IMediaWindow.h"
#include "SkinKit.h"

#include <QApplication>
#include <QEvent>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

// The panel offscreen, its windows opened through its own operations.
namespace {

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "avpanels_video_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* app = new QApplication(argc, argv);
        dsLoadSkin(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/MeetingSkin.db"));
        return app;
    }();
    return *application;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Counts the paints of one picture window, to show the rounds really paint.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QImage Frame(int seed)
{
    QImage frame(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < 240; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(frame.scanLine(y));
        for (int x = 0; x < 320; ++x)
            line[x] = 0xFF000000u | uint32_t((x + seed) * 0x010203 + y * 0x030201);
    }
    return frame;
}

// A panel whose N tiles come out near 320 x 240 pictures.
struct Panel
{
    QApplication& application = Application();
    TestMeetingCore core;
    std::unique_ptr<CVideoPanelDlg> dialog = std::make_unique<CVideoPanelDlg>(core);
    std::vector<IMediaWindow*> windows;

    explicit Panel(int count)
    {
        const int cols = static_cast<int>(std::ceil(std::sqrt(double(count))));
        const int rows = (count + cols - 1) / cols;
        dialog->Create(nullptr, false);
        dialog->resize(cols * 322 + 8, rows * (240 + 21 + 2) + 31);
        dialog->show();
        for (int i = 0; i < count; ++i)
            windows.push_back(dialog->AddVideo(100 + i, 0));
        QApplication::processEvents();
    }
};

// One round of N tiles: the frames handed over as the media client does
// (off the UI thread in the program, here on it), then what the UI thread
// does with them: the bridge's hand-over and one paint pass of the panel,
// as the coalesced updates of a real event loop give it.
void PaintTiles(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Panel panel(count);
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(Frame(i));
    auto round = [&] {
        for (int i = 0; i < count; ++i)
            panel.windows[static_cast<size_t>(i)]->PresentVideoFrame(
                reinterpret_cast<const uint32_t*>(frames[static_cast<size_t>(i)].constBits()), 320, 240, 320 * 4);
        QApplication::processEvents(); // the bridges take their frames and ask for a paint
        QApplication::processEvents(); // the paint
    };
    PaintCounter counter;
    panel.dialog->GetVideoAt(count - 1)->Picture().installEventFilter(&counter);
    // The first paints build the backing store and the caches; not measured.
    for (int i = 0; i < 5; ++i)
        round();
    uint64_t presented = 0;
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        round();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = ThreadCpuSeconds() - cpuStart;
    for (int i = 0; i < count; ++i)
        presented += panel.dialog->GetVideoAt(i)->Picture().Bridge()->FramesPresented();
    // The share of one second that 30 such rounds take on the UI thread: by
    // the clock (which a loaded machine inflates) and by the thread's own CPU time.
    const double rounds = double(std::max<int64_t>(1, state.iterations()));
    state.counters["ui_share_30fps_pct"] = 100.0 * 30.0 * seconds / rounds;
    state.counters["ui_cpu_share_30fps_pct"] = 100.0 * 30.0 * cpuSeconds / rounds;
    state.counters["frames"] = double(presented);
    state.counters["paints_of_last_tile"] = double(counter.paints);
}
BENCHMARK(PaintTiles)->Arg(1)->Arg(4)->Arg(9)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The reference: copying the same N frames once.
void CopyTiles(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<QImage> frames;
    std::vector<QImage> copies;
    for (int i = 0; i < count; ++i) {
        frames.push_back(Frame(i));
        copies.emplace_back(320, 240, QImage::Format_RGB32);
    }
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            std::memcpy(copies[static_cast<size_t>(i)].bits(), frames[static_cast<size_t>(i)].constBits(),
                        static_cast<size_t>(frames[static_cast<size_t>(i)].sizeInBytes()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CopyTiles)->Arg(1)->Arg(4)->Arg(9)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

// RecalcLayout alone, with 16 windows, in the grid and in main-video mode.
void RecalcLayout16(benchmark::State& state)
{
    Panel panel(16);
    if (state.range(0) == 1)
        panel.dialog->ToggleMainVideo(105, 0);
    for (auto _ : state)
        panel.dialog->RecalcLayout();
}
BENCHMARK(RecalcLayout16)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A resize event of the panel with 16 windows: its relayout and every
// window's own relayout that follows from the moves.
void ResizeEvent16(benchmark::State& state)
{
    Panel panel(16);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        panel.dialog->resize(wide ? 1320 : 1300, wide ? 1080 : 1060);
    }
}
BENCHMARK(ResizeEvent16)->Unit(benchmark::kMicrosecond)->UseRealTime();

TESSALY_BENCH_ROW("Video tiles, 9 of 320x240 at 30 fps, UI-thread CPU share (%)", "PaintTiles/9/real_time", "",
                  "ui_cpu_share_30fps_pct", "ours/ref", "< 20");
TESSALY_BENCH_ROW("Video tiles, 1, paint against copying the frame", "PaintTiles/1/real_time",
                  "CopyTiles/1/real_time", "cpu_time", "ours/ref", "");
TESSALY_BENCH_ROW("Video tiles, 4, paint against copying the frames", "PaintTiles/4/real_time",
                  "CopyTiles/4/real_time", "cpu_time", "ours/ref", "");
TESSALY_BENCH_ROW("Video tiles, 9, paint against copying the frames", "PaintTiles/9/real_time",
                  "CopyTiles/9/real_time", "cpu_time", "ours/ref", "");
TESSALY_BENCH_ROW("Video tiles, 16, paint against copying the frames", "PaintTiles/16/real_time",
                  "CopyTiles/16/real_time", "cpu_time", "ours/ref", "");
TESSALY_BENCH_ROW("Video panel relayout, 16 windows, per call (us)", "RecalcLayout16/0/real_time", "", "real_time",
                  "ours/ref", "< 1000");
TESSALY_BENCH_ROW("Video panel resize event, 16 windows (us)", "ResizeEvent16/real_time", "", "real_time", "ours/ref",
                  "< 1000");

} // namespace
