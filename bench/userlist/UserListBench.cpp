// The participant list of a meeting of 1,000: the 1,000th join (AddUserRow
// putting the row in its place and the list control's update) and one search
// keystroke (rebuilding the rows of every match), each beside
// std::stable_sort of 1,000 row records by the same order in the same run.
// Goal: under 2x.
#include "BenchApplication.h"
#include "BenchRow.h"
#include "CListItemData.h"
#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CUserListDlg.h"
#include "TestMeetingCore.h"
#include "UserRowOrder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kParticipants = 1000;

// Names in no particular order, some of them holding rights.
std::string NameOf(uint32_t id)
{
    static const char* const kFirst[] = {"Anna", "Bob", "Chen", "Dan", "Eve", "Fang", "Gus", "Hana"};
    return std::string(kFirst[(id * 7) % 8]) + " " + std::to_string((id * 7919) % 10007);
}

void FillTable()
{
    CParticipantManager::DestroyInstance();
    for (uint32_t id = 1; id <= kParticipants; ++id) {
        AMFVariant param = AMFVariant::MakeObject();
        param["m_MeetBuddyID"] = id;
        param["m_NickName"] = NameOf(id);
        param["m_UserType"] = id == 1 ? 1 : (id % 50 == 0 ? 2 : 0);
        auto record = std::make_unique<CParticipant>(param);
        if (id % 100 == 0)
            record->SetPublishedAudio(id % 200 == 0 ? 1 : 2);
        CParticipantManager::GetInstance()->AddUser(std::move(record), id == 1);
    }
}

// The meeting's default switches: video on, one camera each. The lists hold
// it, so it stays until they are gone.
TestMeetingCore& Core()
{
    static TestMeetingCore& core = BenchApplication::Keep(std::make_unique<TestMeetingCore>());
    return core;
}

std::unique_ptr<CUserListDlg> ListOf(uint32_t rows)
{
    auto list = std::make_unique<CUserListDlg>(Core(), Core().Door());
    list->Create(nullptr, false);
    list->resize(240, 600);
    for (uint32_t id = 1; id <= rows; ++id)
        list->AddUserRow(CParticipantManager::GetInstance()->FindUser(id), true);
    return list;
}

void StableSortOfRowRecords(benchmark::State& state)
{
    FillTable();
    std::vector<std::unique_ptr<CListItemData>> records;
    for (uint32_t id = 1; id <= kParticipants; ++id) {
        auto record = std::make_unique<CListItemData>();
        const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(id);
        record->userId = id;
        record->name = participant->GetNickName();
        record->userType = participant->GetUserType();
        record->audioStatus = participant->GetPublishedAudio();
        records.push_back(std::move(record));
    }
    std::vector<const CListItemData*> shuffled;
    for (const auto& record : records)
        shuffled.push_back(record.get());
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (auto _ : state) {
        std::vector<const CListItemData*> rows = shuffled;
        std::stable_sort(rows.begin(), rows.end(),
                         [](const CListItemData* a, const CListItemData* b) { return UserRowLess(a, b, false); });
        benchmark::DoNotOptimize(rows.data());
    }
    CParticipantManager::DestroyInstance();
}

void ThousandthJoin(benchmark::State& state)
{
    FillTable();
    std::unique_ptr<CUserListDlg> list = ListOf(kParticipants - 1);
    const CParticipant* last = CParticipantManager::GetInstance()->FindUser(kParticipants);
    for (auto _ : state) {
        list->AddUserRow(last, true);
        state.PauseTiming();
        list->RemoveUserRows(kParticipants);
        state.ResumeTiming();
    }
    list.reset();
    CParticipantManager::DestroyInstance();
}

void SearchKeystroke(benchmark::State& state)
{
    FillTable();
    std::unique_ptr<CUserListDlg> list = ListOf(kParticipants);
    bool longer = false;
    for (auto _ : state) {
        // "an" and "a" in turn: each keystroke rebuilds the rows.
        list->SetSearchText(longer ? QStringLiteral("an") : QStringLiteral("a"));
        longer = !longer;
    }
    list.reset();
    CParticipantManager::DestroyInstance();
}

} // namespace

TESSALY_BENCH_ONE_CORE();
TESSALY_BENCH_ROW("User list: the 1,000th join vs stable_sort of 1,000 row records",
                  "ThousandthJoin", "StableSortOfRowRecords", "cpu_time", "ours/ref", "< 2");
TESSALY_BENCH_ROW("User list: one search keystroke over 1,000 participants vs stable_sort of 1,000 row records",
                  "SearchKeystroke", "StableSortOfRowRecords", "cpu_time", "ours/ref", "< 2");

BENCHMARK(StableSortOfRowRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThousandthJoin)->Unit(benchmark::kMicrosecond);
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMicrosecond);
