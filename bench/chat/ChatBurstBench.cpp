// A burst of 1,000 chat lines that a peer sends into the meeting window,
// timed until the last one has reached the chat area (OnChatMessage), beside
// the same 1,000 relayed calls between two bare participants on the same
// meetingd (goal: under 2x). The window runs with the real media client
// (libProxy.so) offscreen:
//   QT_QPA_PLATFORM=offscreen TESSALY_BIN_DIR=build/bin build/bench/meeting_chat_bench

#include "BenchRow.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipantManager.h"
#include "MeetingdProcess.h"
#include "MessageBox.h"
#include "TestParticipant.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kBurst = 1000;

struct Meeting
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MeetingdProcess> meetingd;
    // Left to the end of the process, with the media client it listens to.
    CMeetingMainDlg* window = nullptr;
    uint16_t port = 0;
    bool ok = false;
};

bool Wait(const std::function<bool()>& done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// meetingd and the window joined to meeting 1001; created once.
Meeting& TheMeeting()
{
    static Meeting meeting = [] {
        Meeting m;
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "meeting_chat_bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*=false"));
        SetMessageBoxHandler([](QWidget*, const QString&, const QString&, unsigned) { return IDOK; });
        m.dir = std::make_unique<QTemporaryDir>();
        m.meetingd = std::make_unique<MeetingdProcess>(m.dir->filePath(QStringLiteral("meetingd.db")));
        if (!m.meetingd->Start())
            return m;
        if (theApp.BindMediaClient(qEnvironmentVariable("TESSALY_BIN_DIR") + QStringLiteral("/libProxy.so"))
            != MediaClientStatus::Ok)
            return m;
        theApp.GetRtmpClient()->Initialize();
        theApp.m_nNetType = 0;
        theApp.m_strMeetingAddress =
            QStringLiteral("ivra://127.0.0.1:%1/1001/Ann/0/0/45/1/52013/").arg(m.meetingd->HttpPort());
        m.window = new CMeetingMainDlg();
        m.window->Create(nullptr, false);
        m.window->show();
        if (!Wait([&] { return theApp.GetLocalUserID() != 0 && !m.window->m_strMediaServerPort.empty(); }, 30000))
            return m;
        m.port = static_cast<uint16_t>(std::stoi(m.window->m_strMediaServerPort));
        m.ok = true;
        return m;
    }();
    return meeting;
}

// The 1,000 lines a sender relays to one target.
void SendBurst(TestParticipant& sender, uint32_t target, int round)
{
    for (int i = 0; i < kBurst; ++i) {
        const std::string text = "line " + std::to_string(round) + "." + std::to_string(i);
        sender.Call("ServerFunc_CallClientFunc2",
                    CallParameters({"ClientFunc_ReceiveText", target, false, text, sender.Id(), "Bob", 0, ""}));
    }
}

void BM_ChatBurstIntoWindow(benchmark::State& state)
{
    Meeting& meeting = TheMeeting();
    if (!meeting.ok) {
        state.SkipWithError("meetingd or the window did not start");
        return;
    }
    TestParticipant bob(meeting.port, "1001", "Bob", 0);
    if (!bob.ConnectAndJoin()) {
        state.SkipWithError("the peer did not join");
        return;
    }
    const uint32_t ann = theApp.GetLocalUserID();
    CExchangeAreaDlg& area = *meeting.window->m_pExchangeAreaDlg;
    int round = 0;
    for (auto _ : state) {
        const qsizetype before = area.Lines(0).size();
        // The UI thread takes the lines while another thread sends them, as
        // a peer's lines arrive while the window runs.
        std::thread sender([&] { SendBurst(bob, ann, round); });
        const bool all = Wait([&] { return area.Lines(0).size() >= before + kBurst; }, 120000);
        sender.join();
        if (!all) {
            state.SkipWithError("the burst did not arrive");
            break;
        }
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

void BM_ChatBurstBetweenParticipants(benchmark::State& state)
{
    Meeting& meeting = TheMeeting();
    if (!meeting.ok) {
        state.SkipWithError("meetingd or the window did not start");
        return;
    }
    TestParticipant carl(meeting.port, "1001", "Carl", 0);
    TestParticipant dave(meeting.port, "1001", "Dave", 0);
    if (!carl.ConnectAndJoin() || !dave.ConnectAndJoin()) {
        state.SkipWithError("the peers did not join");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        std::thread sender([&] { SendBurst(carl, dave.Id(), round); });
        bool all = true;
        RtmpCommand line;
        for (int i = 0; i < kBurst && all; ++i)
            all = dave.WaitFor("ClientFunc_ReceiveText", line, 120000);
        sender.join();
        if (!all) {
            state.SkipWithError("the burst did not arrive");
            break;
        }
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

} // namespace

// A few rounds are enough: each is 1,000 round trips through meetingd.
BENCHMARK(BM_ChatBurstIntoWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ChatBurstBetweenParticipants)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

TESSALY_BENCH_ROW("1,000 chat lines from a peer into the window, against the same relayed calls between two peers",
                  "BM_ChatBurstIntoWindow/iterations:5/real_time", "BM_ChatBurstBetweenParticipants/iterations:5/real_time",
                  "real_time", "ours/ref", "< 2");
