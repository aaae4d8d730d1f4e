// UI-thread time of the meeting window for what a join into a full meeting
// brings: a 1,000-participant "ClientFunc_UserInList" and a 4,096-item
// "Remote_MsgList" replay, each through the invoke dispatch (which copies the
// invoke first), next to deep-copying the same invoke. The goal: the list
// under 100 ms of CPU, the replay under 200 ms; the copy shows how much of it
// the values alone cost.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/meeting_roster_bench

#include "BenchRow.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipantManager.h"
#include "MediaClientRecorder.h"
#include "MessageBox.h"

#include <QApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Null until Window() has run, which sets it once for the life of the process. SendEveryoneAway
// and BM_TakeReplay dereference it, so both rely on Window() having been called first.
MediaClientRecorder* g_client = nullptr;

CRtmpClient* Client()
{
    return g_client;
}

// Wraps a payload the way the window's dispatch is fed throughout this benchmark: the function
// name, an empty value as parameter 0 and the payload as parameter 1. SendEveryoneAway builds the
// same shape by hand.
AMFVariant Invoke(const char* name, const AMFVariant& payload)
{
    AMFVariant invoke = AMFVariant::MakeObject();
    invoke["invoke"]["functionName"] = name;
    invoke["invoke"]["parameters"][0u] = AMFVariant();
    invoke["invoke"]["parameters"][1u] = payload;
    return invoke;
}

// The window, admitted as participant 1; created once.
CMeetingMainDlg& Window()
{
    // The lambda runs on the first call only. The window, the application and the client are never
    // deleted, so no destructor of theirs runs while the process exits.
    static CMeetingMainDlg* window = [] {
        // Qt picks its platform plugin while QApplication is constructed, so the variable has to
        // be set before that. A value given by the caller wins.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv for its whole life, so they must be
        // static rather than locals of the lambda.
        static int argc = 1;
        static char name[] = "meeting_roster_bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        // The window's own diagnostics (a line per joiner) stay out of the figures.
        QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*=false"));
        g_client = new MediaClientRecorder();
        theApp.m_pfnGetRtmpClient = &Client;
        SetMessageBoxHandler([](QWidget*, const QString&, const QString&, unsigned) { return IDOK; });
        auto* created = new CMeetingMainDlg();
        created->Create(nullptr, false);
        AMFVariant presence = AMFVariant::MakeObject();
        presence["m_MeetBuddyID"] = 1;
        presence["m_CurrentTS"] = 1000;
        created->HandleServerInvoke(Invoke("ClientFunc_EnablePresence", presence));
        return created;
    }();
    return *window;
}

AMFVariant UserList()
{
    AMFVariant list = AMFVariant::MakeArray();
    for (unsigned i = 0; i < 1000; ++i) {
        AMFVariant peer = AMFVariant::MakeObject();
        peer["m_MeetBuddyID"] = 1000u + i;
        // A third of the entries carry 0 here: i = 0, 3, 6 up to 999, which makes 334 of the
        // 1,000. The others get distinct values from 50001 on.
        peer["m_BuddyID"] = i % 3 == 0 ? 0u : 50000u + i;
        peer["m_NickName"] = "participant " + std::to_string(i);
        peer["m_UserType"] = i % 10 == 0 ? 2 : 0;
        peer["m_RuntimeType"] = 0;
        peer["m_EnablePresence"] = true;
        peer["m_AudioStatus"] = 1;
        peer["m_VideoStatus"] = i % 2;
        // Splitting at 250 keeps both numbers below 256: i = 999 gives 3 and 249.
        peer["m_IP"] = "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250);
        list.PushToArray(std::move(peer));
    }
    return Invoke("ClientFunc_UserInList", list);
}

AMFVariant Replay()
{
    // The kinds of items a long meeting keeps: pages, steps, zoom, layout,
    // and items this window has no effect for.
    const char* names[] = {"ShowPage", "gotoStep", "ZoomInfo", "LayoutMode", "SetWebBaseCount", "WordBroadCast"};
    AMFVariant items = AMFVariant::MakeObject();
    for (unsigned i = 0; i < 4096; ++i) {
        const char* name = names[i % 6];
        AMFVariant item = AMFVariant::MakeObject();
        item["name"] = name;
        // The index makes each id unique, so none of the 4,096 items replaces another under its
        // key below; i = 7 gives "gotoStep7".
        item["id"] = std::string(name) + std::to_string(i);
        item["senderID"] = 1000u + i % 50;
        item["toID"] = 0;
        // The unsigned product wraps modulo 2^32, which is well defined, so the order is scrambled
        // but the same in each run: i = 0, 1, 2 give 0, 35761, 4226.
        item["seq"] = (i * 2654435761u) % 100000u; // out of order
        item["ts"] = 1700000000u + i;
        AMFVariant body = AMFVariant::MakeObject();
        body["m_FileID"] = std::to_string(i % 7);
        body["m_curPageNum"] = std::to_string(i % 30);
        body["dir"] = 1;
        body["idx"] = static_cast<int>(i);
        body["ZoomType"] = 1;
        body["ZoomValue"] = 100;
        // LayoutMode items (i = 3, 9, 15 and so on) carry a bare integer as their body; the other
        // kinds carry the object.
        item["body"] = i % 6 == 3 ? AMFVariant(static_cast<int>(i % 3)) : body;
        items[item["id"].AsString()] = std::move(item);
    }
    return Invoke("Remote_MsgList", items);
}

// Undoes a user list by sending one ClientFunc_UserOut for each remote participant, then drops
// what the recorder gathered, so that recorded calls do not pile up from pass to pass.
void SendEveryoneAway(CMeetingMainDlg& window)
{
    for (uint32_t id : CParticipantManager::GetInstance()->GetRemoteUserIDs()) {
        AMFVariant out = AMFVariant::MakeArray();
        out.PushToArray(AMFVariant());
        out.PushToArray(AMFVariant(id));
        AMFVariant invoke = AMFVariant::MakeObject();
        invoke["invoke"]["functionName"] = "ClientFunc_UserOut";
        invoke["invoke"]["parameters"] = out;
        window.HandleServerInvoke(invoke);
    }
    g_client->ClearCalls();
}

void BM_TakeUserList(benchmark::State& state)
{
    CMeetingMainDlg& window = Window();
    const AMFVariant invoke = UserList();
    for (auto _ : state) {
        window.HandleServerInvoke(invoke);
        // Without this step the next pass would bring participants who are already in the list,
        // which is other work than a first join. The pause keeps the removal out of the figure.
        state.PauseTiming();
        SendEveryoneAway(window);
        state.ResumeTiming();
    }
}

void BM_CopyUserList(benchmark::State& state)
{
    const AMFVariant invoke = UserList();
    for (auto _ : state) {
        AMFVariant copy = invoke;
        benchmark::DoNotOptimize(copy);
    }
}

// The replay is not undone between passes: from the second pass on, the window takes items it has
// already been given. Only the recorder is emptied, outside the timing.
void BM_TakeReplay(benchmark::State& state)
{
    CMeetingMainDlg& window = Window();
    const AMFVariant invoke = Replay();
    for (auto _ : state) {
        window.HandleServerInvoke(invoke);
        state.PauseTiming();
        g_client->ClearCalls();
        state.ResumeTiming();
    }
}

void BM_CopyReplay(benchmark::State& state)
{
    const AMFVariant invoke = Replay();
    for (auto _ : state) {
        AMFVariant copy = invoke;
        benchmark::DoNotOptimize(copy);
    }
}

} // namespace

BENCHMARK(BM_TakeUserList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyUserList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TakeReplay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyReplay)->Unit(benchmark::kMillisecond);

// Google Benchmark reports cpu_time in the unit set at registration, so this goal reads as
// milliseconds only while BM_TakeUserList stays registered with kMillisecond.
TESSALY_BENCH_ROW("Window takes a 1,000-participant list, ms of CPU", "BM_TakeUserList", "", "cpu_time", "ours/ref",
                  "< 100");
TESSALY_BENCH_ROW("Window takes a 1,000-participant list, against its copy", "BM_TakeUserList", "BM_CopyUserList",
                  "real_time", "ours/ref", "");
TESSALY_BENCH_ROW("Window takes a 4,096-item bus replay, ms", "BM_TakeReplay", "", "real_time", "ours/ref", "< 200");
TESSALY_BENCH_ROW("Window takes a 4,096-item bus replay, against its copy", "BM_TakeReplay", "BM_CopyReplay",
                  "real_time", "ours/ref", "");
