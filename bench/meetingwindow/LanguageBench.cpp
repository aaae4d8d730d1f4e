// The language switch while a meeting of 200 runs (every open window reads
// its texts again, the rights are relabelled) beside loading the language
// file alone (goal: under 5x).
#include "BenchRow.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipantManager.h"
#include "DisplayController.h"
#include "LanguageLoader.h"
#include "MessageBox.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "meeting_language_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}

// A meeting window without a server, with 200 participants in its list.
CMeetingMainDlg& Window()
{
    Application();
    static std::unique_ptr<CMeetingMainDlg> dialog = [] {
        SetMessageBoxHandler([](QWidget*, const QString&, const QString&, unsigned) { return IDOK; });
        theApp.m_strMeetingAddress = QStringLiteral("ivra://127.0.0.1:1/1001/Ann/0/0/45/1/0/");
        LoadLanguage(QStringLiteral("en_US"));
        auto window = std::make_unique<CMeetingMainDlg>();
        window->Create(nullptr, false);
        window->resize(1600, 1000);
        CParticipantManager::GetInstance()->SetLocalUserID(1);
        for (uint32_t id = 2; id < 202; ++id) {
            AMFVariant entry = AMFVariant::MakeObject();
            entry["m_MeetBuddyID"] = id;
            entry["m_NickName"] = "Participant " + std::to_string(id);
            entry["m_EnablePresence"] = true;
            window->m_Session.AddParticipant(entry);
        }
        return window;
    }();
    return *dialog;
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
