// One pen stroke a round: drawn in A's whiteboard movie, sent by A through
// meetingd, shown in B's and C's movies; timed from A's movie reporting the
// stroke to each arrival (the movie has drawn it when it answers the call
// that hands it the shape).
// The reference is the same record sent by A through the same server call
// ("ServerFunc_WBChange", which keeps it and hands it on) and read by B and
// C, without movies: the ratio is what the movies add. Beside the figures,
// net_p50_ms and net_p99_ms tell how much of the movies' time is the
// server's part of the way. The movies are the real page from meetingd in
// WebEngine, offscreen:
//   QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=offscreen build/bench/whiteboard_shape_bench

#include "BenchRow.h"
#include "CShockwaveflash1.h"
#include "CWBDialog.h"
#include "FlashXml.h"
#include "IWhiteboardOutbox.h"
#include "MeetingdProcess.h"
#include "TestParticipant.h"
#include "WebEngineTestApplication.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRounds = 200;

bool Wait(const std::function<bool()>& done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Sleeps until something arrives: a spinning loop would take a core
        // from the pages' processes it is waiting for.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A's movie's outgoing calls: a stroke goes to meetingd at once, its time kept.
class StrokeSender : public IWhiteboardOutbox
{
public:
    TestParticipant* participant = nullptr;
    QElapsedTimer* clock = nullptr;
    qint64 reportedAt = -1;

    void PublishPage(const AMFVariant&) override {}
    void PublishZoom(unsigned int, double) override {}
    void SendChange(const AMFVariant& record) override
    {
        reportedAt = clock->nsecsElapsed();
        participant->Call("ServerFunc_WBChange", CallParameters({record}));
    }
    void SendLaser(const AMFVariant&) override {}
    void PublishMediaState(unsigned int, const std::string&, double, bool) override {}
    void SendScroll(double, double) override {}
    void PublishStep(int, int) override {}
};

struct Board
{
    std::unique_ptr<TestParticipant> participant;
    std::unique_ptr<CWBDialog> dialog;
};

struct Meeting
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MeetingdProcess> meetingd;
    StrokeSender sender;
    QElapsedTimer clock;
    std::array<Board, 3> boards;
    bool ok = false;

    ~Meeting()
    {
        // The movies' windows end with the process: by the time statics are
        // destroyed, the platform they were shown on is gone.
        for (Board& board : boards)
            (void)board.dialog.release();
    }
};

Meeting& TheMeeting()
{
    static Meeting meeting;
    static bool started = false;
    if (started)
        return meeting;
    started = true;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    EnsureWebEngineTestApplication();
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*=false"));
    meeting.clock.start();
    meeting.dir = std::make_unique<QTemporaryDir>();
    meeting.meetingd = std::make_unique<MeetingdProcess>(meeting.dir->filePath(QStringLiteral("meetingd.db")));
    // B and C only read and never beat; the runs outlast meetingd's silence
    // allowance, after which it would drop them as gone.
    meeting.meetingd->SetArguments({QStringLiteral("--silence-timeout"), QStringLiteral("600")});
    if (!meeting.meetingd->Start())
        return meeting;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(meeting.meetingd->HttpPort());
    const char* names[] = {"Ann", "Bob", "Cid"};
    for (size_t i = 0; i < meeting.boards.size(); ++i) {
        Board& board = meeting.boards[i];
        board.participant = std::make_unique<TestParticipant>(meeting.meetingd->RtmpPort(), "1001", names[i]);
        if (!board.participant->ConnectAndJoin())
            return meeting;
        board.dialog = std::make_unique<CWBDialog>(base, i == 0 ? &meeting.sender : nullptr);
        board.dialog->Create(nullptr, false);
        board.dialog->resize(640, 480);
        board.dialog->show();
        AMFVariant control = AMFVariant::MakeArray();
        control.PushToArray(AMFVariant(1u));
        board.dialog->CallFlash("ControlStatusChange", control);
    }
    meeting.sender.participant = meeting.boards[0].participant.get();
    meeting.sender.clock = &meeting.clock;
    meeting.ok = Wait([&] {
        return std::all_of(meeting.boards.begin(), meeting.boards.end(),
                           [](const Board& b) { return b.dialog->IsReady() && b.dialog->PendingCalls() == 0; });
    }, 120000);
    return meeting;
}

double Percentile(std::vector<double> samples, double share)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<size_t>(share * double(samples.size())))];
}

// A stroke every 30 ms, in both loops: faster than anyone draws and well
// under the 200 commands a second meetingd lets a connection send, and each
// stroke is timed on its own rather than behind the last one's frames.
constexpr int kStrokeIntervalMs = 30;

void Pace()
{
    QEventLoop pause;
    QTimer::singleShot(kStrokeIntervalMs, &pause, &QEventLoop::quit);
    pause.exec();
}

void Report(benchmark::State& state, const std::vector<double>& milliseconds)
{
    state.counters["p50_ms"] = Percentile(milliseconds, 0.50);
    state.counters["p99_ms"] = Percentile(milliseconds, 0.99);
}

void BM_ShapeBetweenMovies(benchmark::State& state)
{
    Meeting& meeting = TheMeeting();
    if (!meeting.ok) {
        state.SkipWithError("meetingd or the movies did not start");
        return;
    }
    QWebEngineView* view = meeting.boards[0].dialog->Flash()->findChild<QWebEngineView*>();
    std::vector<double> samples;
    std::vector<double> network;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            meeting.sender.reportedAt = -1;
            view->page()->runJavaScript(QStringLiteral(
                "(function () { var b = document.getElementById('board'); var r = b.getBoundingClientRect();"
                " function e(t, x, y) { b.dispatchEvent(new PointerEvent(t, {pointerId: 9, bubbles: true,"
                "   clientX: r.left + x, clientY: r.top + y})); }"
                " e('pointerdown', 10, 10); e('pointermove', 60, 40); e('pointerup', 60, 40); })();"));
            if (!Wait([&] { return meeting.sender.reportedAt >= 0; }, 10000)) {
                state.SkipWithError("the stroke did not leave A's movie");
                return;
            }
            // B's and C's programs each take their copy as it comes; here one
            // thread reads both before either movie gets its copy, so that C's
            // time does not include B's movie.
            std::array<RtmpCommand, 3> changes;
            for (size_t i = 1; i < meeting.boards.size(); ++i) {
                if (!meeting.boards[i].participant->WaitFor("ClientFunc_SharpsChange", changes[i], 10000)
                    || changes[i].arguments.empty()) {
                    state.SkipWithError("the stroke did not arrive");
                    return;
                }
                network.push_back(double(meeting.clock.nsecsElapsed() - meeting.sender.reportedAt) / 1e6);
            }
            int shown = 0;
            for (size_t i = 1; i < meeting.boards.size(); ++i) {
                // What the whiteboard page sends for "OnShapeChange", with the
                // movie's answer: it comes once the movie has drawn the shape.
                // (The movie's arguments are a plain array: CallParameters
                // would put an invoke's command object first.)
                AMFVariant arguments = AMFVariant::MakeArray();
                arguments.PushToArray(changes[i].arguments[0]);
                const QString request = QString::fromStdString(BuildFlashInvoke("OnShapeChange", arguments));
                const qint64 reportedAt = meeting.sender.reportedAt;
                meeting.boards[i].dialog->Flash()->PostCall(
                    request, [&samples, &shown, &meeting, reportedAt](const QString& answer) {
                        if (answer == QLatin1String("<true />"))
                            samples.push_back(double(meeting.clock.nsecsElapsed() - reportedAt) / 1e6);
                        ++shown;
                    });
            }
            if (!Wait([&] { return shown == int(meeting.boards.size()) - 1; }, 10000)) {
                state.SkipWithError("the stroke was not drawn");
                return;
            }
            if (samples.size() != network.size()) {
                state.SkipWithError("a movie refused the stroke");
                return;
            }
            Pace();
        }
    }
    Report(state, samples);
    state.counters["net_p50_ms"] = Percentile(network, 0.50);
    state.counters["net_p99_ms"] = Percentile(network, 0.99);
}

void BM_ShapeRelayedWithoutMovies(benchmark::State& state)
{
    Meeting& meeting = TheMeeting();
    if (!meeting.ok) {
        state.SkipWithError("meetingd did not start");
        return;
    }
    AMFVariant record = AMFVariant::MakeObject();
    record["eventType"] = "shapeAdd";
    record["m_FileID"] = 0;
    record["m_curPageNum"] = 1;
    record["shapeID"] = "ref";
    record["shape"]["kind"] = "pen";
    record["shape"]["colour"] = 255;
    record["shape"]["width"] = 3;
    record["shape"]["points"] = CallParameters({AMFVariant(100), AMFVariant(100), AMFVariant(600), AMFVariant(400)});
    std::vector<double> samples;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const qint64 sentAt = meeting.clock.nsecsElapsed();
            meeting.boards[0].participant->Call("ServerFunc_WBChange", CallParameters({record}));
            for (size_t i = 1; i < meeting.boards.size(); ++i) {
                RtmpCommand change;
                if (!meeting.boards[i].participant->WaitFor("ClientFunc_SharpsChange", change, 10000)) {
                    state.SkipWithError("the record did not arrive");
                    return;
                }
                samples.push_back(double(meeting.clock.nsecsElapsed() - sentAt) / 1e6);
            }
            Pace();
        }
    }
    Report(state, samples);
}


} // namespace

BENCHMARK(BM_ShapeBetweenMovies)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ShapeRelayedWithoutMovies)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The goal is on the stroke itself: on the others' boards within one frame at
// 60 Hz. The ratio stays beside it (and under the guard), but its reference is
// meetingd's relay alone, about a millisecond at p99 on a quiet machine since
// the relay's read path was rebuilt, where the movies' own drawing takes about
// three: a ratio goal would follow the server's speed, not the movies'.
TESSALY_BENCH_ROW("A whiteboard stroke from one movie to two others through meetingd, p99, against the same record sent the same way without movies",
                  "BM_ShapeBetweenMovies/iterations:1/real_time", "BM_ShapeRelayedWithoutMovies/iterations:1/real_time",
                  "p99_ms", "ours/ref", "< 16 ms");
