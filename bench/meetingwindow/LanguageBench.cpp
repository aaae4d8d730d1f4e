// The language switch while a meeting of 200 runs (every open window reads
// its texts again, the rights are relabelled) beside loading the language
// file alone (goal: under 5x).
#include "BenchApplication.h"
#include "BenchRow.h"
#include "CMeetingMainDlg.h"
#include "CParticipantManager.h"
#include "DisplayController.h"
#include "LanguageLoader.h"
#include "ServerlessMeetingWindow.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A meeting window without a server, with 200 participants in its list.
CMeetingMainDlg& Window()
{
    static CMeetingMainDlg& dialog = []() -> CMeetingMainDlg& {
        LoadLanguage(QStringLiteral("en_US"));
        auto window = ServerlessMeetingWindow(QSize(1600, 1000));
        CParticipantManager::GetInstance()->SetLocalUserID(1);
        for (uint32_t id = 2; id < 202; ++id) {
            AMFVariant entry = AMFVariant::MakeObject();
            entry["m_MeetBuddyID"] = id;
            entry["m_NickName"] = "Participant " + std::to_string(id);
            entry["m_EnablePresence"] = true;
            window->m_Session.AddParticipant(entry);
        }
        return BenchApplication::Keep(std::move(window));
    }();
    return dialog;
}

void BM_ChangeLanguage(benchmark::State& state)
{
    CMeetingMainDlg& window = Window();
    bool chinese = false;
    for (auto _ : state) {
        chinese = !chinese;
        window.m_pDisplay->ChangeLanguage(chinese ? QStringLiteral("zh_CN") : QStringLiteral("en_US"));
    }
}

void BM_LoadLanguage(benchmark::State& state)
{
    Window();
    bool chinese = false;
    for (auto _ : state) {
        chinese = !chinese;
        benchmark::DoNotOptimize(LoadLanguage(chinese ? QStringLiteral("zh_CN") : QStringLiteral("en_US")));
    }
}

} // namespace

TESSALY_BENCH_ONE_CORE();
TESSALY_BENCH_ROW("Language switch, 200 participants in the list", "BM_ChangeLanguage", "BM_LoadLanguage", "real_time",
                  "ours/ref", "< 5");
BENCHMARK(BM_LoadLanguage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeLanguage)->Unit(benchmark::kMillisecond);
