// A burst of 1,000 chat lines that peers send into the meeting window, timed
// until the last one has reached the chat area (OnChatMessage), beside the
// same 1,000 relayed calls to a bare participant on the same meetingd (goal:
// under 2x). meetingd lets one connection send 400 commands at once and 200 a
// second after that, so five peers send 200 lines each, and each round waits
// (untimed) for their allowance to fill again. The window runs with the real media client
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
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSenders = 5;
constexpr int kLinesPerSender = 200;
constexpr int kBurst = kSenders * kLinesPerSender;

struct Meeting
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MeetingdProcess> meetingd;
    // Left to the end of the process, with the media client it listens to.
    CMeetingMainDlg* window = nullptr;
    uint16_t port = 0;
    bool ok = false;
};

// Runs the event loop as the program's does: asleep until an event comes
// (a timer wakes it at least every 50 ms to look at the time).
bool Wait(const std::function<bool()>& done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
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
        if (!Wait([&] { return theApp.GetLocalUserID() != 0 && !m.window->m_Session.m_Config.m_strMediaServerPort.empty(); }, 30000))
            return m;
        m.port = static_cast<uint16_t>(std::stoi(m.window->m_Session.m_Config.m_strMediaServerPort));
        m.ok = true;
        return m;
    }();
    return meeting;
}

// The senders, joined to meeting 1001.
std::vector<std::unique_ptr<TestParticipant>> Senders(uint16_t port, const char* prefix)
{
    std::vector<std::unique_ptr<TestParticipant>> senders;
    for (int i = 0; i < kSenders; ++i) {
        auto sender = std::make_unique<TestParticipant>(port, "1001", prefix + std::to_string(i), 0);
        if (!sender->ConnectAndJoin())
            return {};
        senders.push_back(std::move(sender));
    }
    return senders;
}

// Every sender relays its lines to the target, each from a thread of its own.
std::vector<std::thread> SendBurst(std::vector<std::unique_ptr<TestParticipant>>& senders, uint32_t target, int round)
{
    std::vector<std::thread> threads;
    for (auto& sender : senders) {
        threads.emplace_back([&sender, target, round] {
            for (int i = 0; i < kLinesPerSender; ++i) {
                const std::string text = "line " + std::to_string(round) + "." + std::to_string(i);
                sender->Call("ServerFunc_CallClientFunc2", CallParameters({"ClientFunc_ReceiveText", target, false, text,
                                                                           sender->Id(), "Bob", 0, ""}));
            }
        });
    }
    return threads;
}

void Join(std::vector<std::thread>& threads)
{
    for (std::thread& thread : threads)
        thread.join();
}

// Lets meetingd's allowance of each sender fill up again.
void Refill(benchmark::State& state)
{
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    state.ResumeTiming();
}

void BM_ChatBurstIntoWindow(benchmark::State& state)
{
    Meeting& meeting = TheMeeting();
    if (!meeting.ok) {
        state.SkipWithError("meetingd or the window did not start");
        return;
    }
    auto senders = Senders(meeting.port, "Bob");
    if (senders.empty()) {
        state.SkipWithError("the peers did not join");
        return;
    }
    const uint32_t ann = theApp.GetLocalUserID();
    CExchangeAreaDlg& area = *meeting.window->m_Panels.m_pExchangeAreaDlg;
    int round = 0;
    for (auto _ : state) {
        const int64_t target = area.ShownLineCount(0) + kBurst;
        auto arrived = [&] { return area.ShownLineCount(0) >= target; };
        // The UI thread takes the lines while other threads send them, as
        // peers' lines arrive while the window runs.
        std::vector<std::thread> threads = SendBurst(senders, ann, round);
        const bool all = Wait(arrived, 120000);
        Join(threads);
        if (!all) {
            state.SkipWithError("the burst did not arrive");
            break;
        }
        ++round;
        Refill(state);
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
    auto senders = Senders(meeting.port, "Carl");
    TestParticipant dave(meeting.port, "1001", "Dave", 0);
    if (senders.empty() || !dave.ConnectAndJoin()) {
        state.SkipWithError("the peers did not join");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        std::vector<std::thread> threads = SendBurst(senders, dave.Id(), round);
        bool all = true;
        RtmpCommand line;
        for (int i = 0; i < kBurst && all; ++i)
            all = dave.WaitFor("ClientFunc_ReceiveText", line, 120000);
        Join(threads);
        if (!all) {
            state.SkipWithError("the burst did not arrive");
            break;
        }
        ++round;
        Refill(state);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

} // namespace

// A few rounds are enough: each is 1,000 round trips through meetingd.
// The goal of 2x cannot be met with a rich text box: it lays out only the
// lines in view, and what is left is the UI thread's work per line, about
// 20 us of CPU, of which the text document's inserts of a header and a text
// paragraph alone (about 6-9 us, chat_receive_box_bench) are more than the
// relay's 5-10 us a line.
BENCHMARK(BM_ChatBurstIntoWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ChatBurstBetweenParticipants)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

TESSALY_BENCH_ROW("1,000 chat lines from a peer into the window, against the same relayed calls between two peers",
                  "BM_ChatBurstIntoWindow/iterations:5/real_time", "BM_ChatBurstBetweenParticipants/iterations:5/real_time",
                  "real_time", "ours/ref",
                  "none: 2x not reachable with a rich text box: the window's UI thread spends about 20 us a line "
                  "(inserting the two paragraphs about half), the relay 5-10 us; the box lays out only the lines in view");
