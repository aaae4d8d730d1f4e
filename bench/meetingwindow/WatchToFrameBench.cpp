// From a watch request in the user list to the first frame painted in its
// tile, with the owner publishing on demand (p50 and p99 over 100 watches),
// beside playing the same, already published stream into a tile (goal: p99
// under 500 ms). The meeting window offscreen and one peer, both on the media
// client's library in-process, in meeting 1001 of this build's meetingd; run
// with TESSALY_BIN_DIR=<build>/bin.
#include "BenchRow.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CMyVideoDlg.h"
#include "CParticipantManager.h"
#include "CRtmpVideoDevice.h"
#include "CUserListDlg.h"
#include "CVideoDlg.h"
#include "CVideoPanelDlg.h"
#include "TestMeetingCore.h"
#include "MediaWindowBridge.h"
#include "MeetingdProcess.h"
#include "MessageBox.h"
#include "RecordingSink.h"
#include "RtmpMediaClient.h"
#include "TestParticipant.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Kind = SinkEvent::Kind;
// Watches in one benchmark iteration. With 100 samples the p99 that Percentile picks is the
// slowest watch, so a single outlier decides it.
constexpr int kWatches = 100;

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "meeting_watch_bench";
    static char* argv[] = {name, nullptr};
    // Has to come before the QApplication is constructed, since Qt chooses its platform plugin
    // there. It replaces a value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: among the exit handlers Qt's thread storage is gone,
    // and the application's destructor would close the window with it.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Runs Qt events on this thread until done() holds, and returns false once more than limitMs has
// passed. The condition is tested first, so one that already holds returns true without handling
// an event. Waiting this way, rather than sleeping, lets the window keep working while a benchmark
// waits for it.
bool Pump(const std::function<bool()>& done, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        // The 2 ms cap brings done() back for a test even while events keep streaming in. The call
        // does not block when nothing is pending, so the loop spins and a sample ends soon after
        // its condition comes true.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

// The application's hook is a plain function pointer and cannot capture, so the client it returns
// has to be reachable from here. Meeting owns the object.
RtmpMediaClient* g_windowClient = nullptr;
CRtmpClient* WindowClient()
{
    return g_windowClient;
}

// The meeting with the window and one peer, made once for both measures.
struct Meeting
{
    // Brings up the server, the window's client, the window and then the two test participants,
    // each step needing the one before. An early return leaves ready false, which both benchmarks
    // check before they touch any other member.
    Meeting()
    {
        Application();
        SetMessageBoxHandler([](QWidget*, const QString&, const QString&, unsigned) { return IDOK; });
        meetingd = std::make_unique<MeetingdProcess>(dir.filePath(QStringLiteral("meetingd.db")));
        QString output;
        if (!meetingd->Start(&output))
            return;
        client = std::make_unique<RtmpMediaClient>();
        g_windowClient = client.get();
        theApp.m_pfnGetRtmpClient = &WindowClient;
        client->Initialize();
        // The port is read from the server once it has started, so the address can't be put
        // together any earlier.
        theApp.m_strMeetingAddress =
            QStringLiteral("ivra://127.0.0.1:%1/1001/Ann/0/0/45/1/52013/").arg(meetingd->HttpPort());
        window = std::make_unique<CMeetingMainDlg>();
        window->Create(nullptr, false);
        window->show();
        if (!Pump([&] { return window->m_Panels.m_pUserListDlg->GetRowCount() >= 1; }, 20000))
            return;
        window->m_Session.m_Join.m_nMaxOpenVideoNum = 4;
        peer = Join("Bob", sink, peerId);
        viewer = Join("Leo", viewerSink, viewerId);
        // The window must know the peer before a watch request can name it; the server's answer to
        // the peer alone does not show that the window has heard of it.
        ready = peer && viewer
            && Pump([&] { return CParticipantManager::GetInstance()->FindUser(peerId) != nullptr; });
    }
    // Connects a test client, waits for a connect status, asks for presence and reads the
    // participant id out of the recorded answer. Returns null when either wait runs out, with id
    // left as it was. The client reports into events, which must therefore outlive it or be
    // detached first, as ~Meeting does.
    std::unique_ptr<RtmpMediaClient> Join(const char* nickname, RecordingSink& events, uint32_t& id)
    {
        auto member = std::make_unique<RtmpMediaClient>();
        member->SetEventSink(&events);
        ConnectInfo info = AMFVariant::MakeObject();
        info["serverip"] = "127.0.0.1";
        info["serverTcpPort"] = window->m_Session.m_Config.m_strMediaServerPort;
        info["meetingID"] = "1001";
        AMFVariant param = AMFVariant::MakeObject();
        param["m_NickName"] = nickname;
        info["meetingParam"] = param;
        member->Initialize();
        member->Connect(AMFVariant(), info);
        if (!Pump([&] { return events.Count(Kind::ConnectStatus) > 0; }))
            return nullptr;
        member->Call("ServerFunc_EnablePresence", CallParameters({}));
        if (!Pump([&] { return events.Count(Kind::Invoke, "ClientFunc_EnablePresence") > 0; }))
            return nullptr;
        for (const SinkEvent& event : events.Events())
            if (event.kind == Kind::Invoke && event.name == "ClientFunc_EnablePresence")
                id = event.value["invoke"]["parameters"][1]["m_MeetBuddyID"].AsUInt();
        member->GetVideoDevice()->SetFrameRate(30);
        member->InitMedia(false, false, true, true, nullptr, 0, 1);
        return member;
    }

    ~Meeting()
    {
        if (viewer) {
            viewer->Close(0);
            viewer->SetEventSink(nullptr);
        }
        if (peer) {
            peer->Close(0);
            peer->SetEventSink(nullptr);
        }
        // Left to the end of the process, as the chat benchmark leaves its
        // window: this runs among the exit handlers, after Qt's own thread
        // storage is gone, and a window's destructor needs it.
        (void)window.release();
        // The clients go while the server still runs: meetingd is a member and is destroyed only
        // after this body.
        peer.reset();
        viewer.reset();
        client.reset();
    }
    // For peerId 7 this gives "liveV7-0". The viewer plays exactly the name the peer publishes, so
    // both sides take it from here.
    std::string Camera() const { return "liveV" + std::to_string(peerId) + "-0"; }
    // Null while the window has no tile for the peer, so callers test the result before using it.
    // It is looked up afresh on each call because every watch opens and closes a tile, which would
    // leave a kept pointer dangling.
    MediaWindowBridge* Tile() const
    {
        CVideoDlg* tile = window->m_Panels.m_pVideoPanelDlg->FindVideo(static_cast<int>(peerId), 0);
        return tile ? tile->Picture().Bridge() : nullptr;
    }

    // Declared first so that it is destroyed last: the server's database lies in this directory.
    QTemporaryDir dir;
    std::unique_ptr<MeetingdProcess> meetingd;
    std::unique_ptr<RtmpMediaClient> client;
    std::unique_ptr<CMeetingMainDlg> window;
    RecordingSink sink;
    std::unique_ptr<RtmpMediaClient> peer;
    uint32_t peerId = 0;
    // Plays the reference on a connection of its own.
    RecordingSink viewerSink;
    std::unique_ptr<RtmpMediaClient> viewer;
    uint32_t viewerId = 0;
    bool ready = false;
};

// Built by whichever benchmark runs first. Both call it before their timed loop, so the start-up
// is not part of any sample.
Meeting& TheMeeting()
{
    static Meeting meeting;
    return meeting;
}

// Takes a copy, so sorting leaves the caller's samples in order. The index is the fraction times
// the count, cut to an integer and capped at the last element: of 100 samples, 0.50 picks index 50
// and 0.99 picks index 99, the largest. No samples give 0.
double Percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t index = std::min(samples.size() - 1, static_cast<size_t>(fraction * static_cast<double>(samples.size())));
    return samples[index];
}

void Report(benchmark::State& state, const std::vector<double>& samples)
{
    // The rows at the end pick p50_ms and p99_ms by these names, so a counter and its row have to
    // be renamed together.
    state.counters["samples"] = static_cast<double>(samples.size());
    state.counters["p50_ms"] = Percentile(samples, 0.50);
    state.counters["p99_ms"] = Percentile(samples, 0.99);
}

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Ours: the user list's request, the owner asked and publishing, the first frame.
void WatchToFirstFrame(benchmark::State& state)
{
    Meeting& m = TheMeeting();
    if (!m.ready) {
        state.SkipWithError("the meeting did not start (TESSALY_BIN_DIR?)");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        for (int i = 0; i < kWatches; ++i) {
            // The sink still holds the events of earlier watches, so each wait looks for more than
            // the count taken before its request. Waiting for a count above 0 would succeed at
            // once from the second watch on.
            const size_t asked = m.sink.Count(Kind::Invoke, "ClientFunc_WatchBuddyVideo");
            const size_t told = m.sink.Count(Kind::Invoke, "ClientFunc_UnWatchBuddyVideo");
            const Clock::time_point start = Clock::now();
            // A last argument of 1 starts the watch and 2, further down, ends it, as the two waits
            // on the peer's sink show.
            m.window->m_Panels.m_pUserListDlg->m_sigWatchRequest.Emit(m.peerId, 0u, 1u);
            if (!Pump([&] { return m.sink.Count(Kind::Invoke, "ClientFunc_WatchBuddyVideo") > asked; })) {
                state.SkipWithError("the owner was never asked");
                return;
            }
            // The peer publishes only after it has been asked, so the sample holds the request's
            // way to the owner and the start of publishing as well as the playback.
            m.peer->PublishVideo(m.Camera(), 0, 0);
            if (!Pump([&] { return m.Tile() && m.Tile()->FramesPresented() > 0; })) {
                state.SkipWithError(("no frame reached the tile at watch " + std::to_string(i)
                                    + (m.Tile() ? " (tile open)" : " (no tile)")).c_str());
                return;
            }
            // Taken before the teardown, so closing the watch costs the sample nothing. It does
            // count in the benchmark's own real_time, which spans all the watches.
            samples.push_back(Since(start));
            m.window->m_Panels.m_pUserListDlg->m_sigWatchRequest.Emit(m.peerId, 0u, 2u);
            Pump([&] { return m.sink.Count(Kind::Invoke, "ClientFunc_UnWatchBuddyVideo") > told; });
            // The owner's side; its next publish waits until this one is done.
            const size_t unpublished = m.sink.Count(Kind::StreamStatus, "NetConnection.UnPublishVideo.Success");
            m.peer->UnpublishVideo(m.Camera(), 0, 0);
            Pump([&] { return m.sink.Count(Kind::StreamStatus, "NetConnection.UnPublishVideo.Success") > unpublished; });
            Pump([&] { return m.window->m_Panels.m_pVideoPanelDlg->GetVideoCount() == 0; });
            // Outside a running event loop processEvents leaves deferred deletes pending, so they
            // are delivered by hand. Otherwise closed widgets would pile up over the 100 watches.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    Report(state, samples);
}
// Iterations(1) and UseRealTime become part of the benchmark's name,
// "WatchToFirstFrame/iterations:1/real_time", which the rows below must match letter for letter.
BENCHMARK(WatchToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the stream is on air already; play it into a tile.
void PlayPublishedToFirstFrame(benchmark::State& state)
{
    Meeting& m = TheMeeting();
    if (!m.ready) {
        state.SkipWithError("the meeting did not start (TESSALY_BIN_DIR?)");
        return;
    }
    // Published once and confirmed ahead of the loop, so the samples cover opening a tile and
    // playing into it, without any publishing.
    const size_t published = m.sink.Count(Kind::StreamStatus, "NetConnection.PublishVideo.Success");
    m.peer->PublishVideo(m.Camera(), 0, 0);
    Pump([&] { return m.sink.Count(Kind::StreamStatus, "NetConnection.PublishVideo.Success") > published; });
    std::vector<double> samples;
    // A panel of its own: the window's refresh handling stays out of it.
    QWidget host;
    host.resize(640, 480);
    // The panel is built on core and placed in host. Both are declared before it and so are
    // destroyed after it.
    TestMeetingCore core;
    CVideoPanelDlg panel(core);
    panel.Create(&host);
    panel.setGeometry(0, 0, 640, 480);
    host.show();
    const int id = static_cast<int>(m.peerId);
    auto tile = [&]() -> MediaWindowBridge* {
        CVideoDlg* window = panel.FindVideo(id, 0);
        return window ? window->Picture().Bridge() : nullptr;
    };
    for (auto _ : state) {
        for (int i = 0; i < kWatches; ++i) {
            const Clock::time_point start = Clock::now();
            // The tile comes first because PlayVideo needs its render target. Making it is inside
            // the sample, as it is in WatchToFirstFrame.
            IMediaWindow* render = panel.AddVideo(id, 0);
            m.viewer->PlayVideo(id, m.Camera(), render, 0, 0, false);
            if (!Pump([&] { return tile() && tile()->FramesPresented() > 0; })) {
                state.SkipWithError(("no frame reached the tile at watch " + std::to_string(i)
                                    + (m.Tile() ? " (tile open)" : " (no tile)")).c_str());
                return;
            }
            samples.push_back(Since(start));
            // Playback stops before the tile is removed, since the viewer was handed that tile's
            // render target.
            m.viewer->StopVideo(id, m.Camera(), 0);
            panel.RemoveVideo(id, 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Pump([&] { return panel.GetVideoCount() == 0; });
        }
    }
    m.peer->UnpublishVideo(m.Camera(), 0, 0);
    Report(state, samples);
}
BENCHMARK(PlayPublishedToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

TESSALY_BENCH_ROW("Watch to first frame p99 ms, publish on demand, 100 watches",
                  "WatchToFirstFrame/iterations:1/real_time", "PlayPublishedToFirstFrame/iterations:1/real_time",
                  "p99_ms", "ours/ref", "< 500 ms");
TESSALY_BENCH_ROW("Watch to first frame p50 ms, publish on demand, 100 watches",
                  "WatchToFirstFrame/iterations:1/real_time", "PlayPublishedToFirstFrame/iterations:1/real_time",
                  "p50_ms", "ours/ref", "");

} // namespace
