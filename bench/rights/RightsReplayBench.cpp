/*
 * Times how long a joiner takes to apply a large replay of rights and floor requests, and how long
 * decoding the same replay takes. BuildReplay makes the data for both benchmarks: one serializes
 * it once and decodes the bytes repeatedly, the other applies a fresh copy in each iteration.
 * Applying sends every item either to the rights manager or to a request queue. The participant
 * table and the rights manager are shared singletons, so the table is filled before the first
 * pass, statuses are reset between passes and both are destroyed at the end.
 */
#include <benchmark/benchmark.h>

#include "AMFVariant.h"
#include "BenchRow.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRequestQueues.h"
#include "CRightsManager.h"
#include "RemoteMsgList.h"
#include "RequestItemRules.h"

#include <memory>
#include <utility>
#include <string>
#include <vector>

// The replay a joiner gets in a meeting of 1,000 participants who all asked
// for the floor, control and the operate right, plus the 13 rights: applying
// it (ordering by "seq" and running the request and rights rules) is set
// against decoding the same replay's AMF0 bytes. Goal: under 2x.
namespace {

constexpr uint32_t kParticipants = 1000;
const char* const kRequests[] = {"RequestSpeak", "RequestControl", "RequestOperate"};

// Items are keyed by id while "seq" holds their order. With 13 rights numbered 1 to 13,
// participant 1's three requests get 14 to 16, participant 2's 17 to 19, and the last request gets
// 3013.
AMFVariant BuildReplay()
{
    AMFVariant replay = AMFVariant::MakeObject();
    uint32_t seq = 1;
    for (const RightRow& right : CRightsManager::DefaultRows()) {
        AMFVariant item = AMFVariant::MakeObject();
        item["name"] = std::string(right.key);
        item["id"] = std::string(right.key);
        item["senderID"] = 1u;
        item["body"]["bSpeakerAllow"] = true;
        item["body"]["bGuestAllow"] = true;
        item["body"]["bAuditAllow"] = false;
        item["seq"] = seq++;
        replay[std::string(right.key)] = item;
    }
    for (uint32_t user = 1; user <= kParticipants; ++user) {
        for (const char* name : kRequests) {
            const std::string id = std::string(name) + std::to_string(user);
            AMFVariant item = AMFVariant::MakeObject();
            item["name"] = name;
            item["id"] = id;
            item["senderID"] = user;
            item["toID"] = 0xFFFFFFFFu;
            item["associatedUserID"] = user;
            item["body"]["status"] = 1;
            item["body"]["force"] = false;
            item["body"]["userInfo"]["m_MeetBuddyID"] = user;
            item["body"]["userInfo"]["m_NickName"] = "participant " + std::to_string(user);
            item["seq"] = seq++;
            replay[id] = item;
        }
    }
    return replay;
}

// Starts from a new table, so nobody from an earlier run remains. Each record is handed over to
// the manager, and only user 1 is added with the second argument true.
void FillTable()
{
    CParticipantManager::DestroyInstance();
    for (uint32_t user = 1; user <= kParticipants; ++user) {
        auto record = std::make_unique<CParticipant>();
        record->SetMeetBuddyID(user);
        CParticipantManager::GetInstance()->AddUser(std::move(record), user == 1);
    }
}

// The joiner owns the decoded replay, so its items move into the order.
void ApplyReplay(AMFVariant&& replay)
{
    // The queues are new in each pass, so no request carries over from the one before.
    CRequestQueues queues;
    queues.SetMaxSpeakerNum(2);
    for (AMFVariant& item : OrderRemoteMsgList(std::move(replay))) {
        const std::string name = item["name"].AsString();
        if (CRightsManager::IsRightKey(name)) {
            CRightsManager::GetInstance()->UpdateRight(name, item["body"]);
            continue;
        }
        const RequestItem request = ReadRequestItem(item, true, 0);
        // The last branch takes every name that is neither a right nor one of the two tested; in
        // this replay that leaves only "RequestOperate". A speak request passes on no status.
        if (name == "RequestSpeak")
            queues.OnSpeakPublished(request.userId, request.force);
        else if (name == "RequestControl")
            queues.OnControlPublished(request.userId, request.force, request.status);
        else
            queues.OnOperatePublished(request.userId, request.force, request.status);
    }
    benchmark::DoNotOptimize(queues.Speakers().size());
}

// These statuses belong to the participants and outlive the queues of one pass. Clearing them lets
// every pass start from the same state.
void ResetStatuses()
{
    for (CParticipant* user : CParticipantManager::GetInstance()->GetUsers()) {
        user->SetPublishedAudio(0);
        user->SetControlStatus(0);
        user->SetOperateStatus(0);
    }
}

void DeserializeReplay(benchmark::State& state)
{
    // Serialized once, outside the timed loop, so only decoding is measured.
    const std::string bytes = BuildReplay().Serialize();
    for (auto _ : state) {
        AMFVariant decoded;
        benchmark::DoNotOptimize(AMFVariant::Deserialize(bytes, decoded));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void ApplyReplayOfRequestsAndRights(benchmark::State& state)
{
    const AMFVariant replay = BuildReplay();
    FillTable();
    for (auto _ : state) {
        // ApplyReplay consumes its argument, so each pass needs its own copy, made while the timer
        // is stopped.
        state.PauseTiming();
        AMFVariant decoded = replay;
        state.ResumeTiming();
        ApplyReplay(std::move(decoded));
        state.PauseTiming();
        ResetStatuses();
        state.ResumeTiming();
    }
    CParticipantManager::DestroyInstance();
    CRightsManager::DestroyInstance();
}

} // namespace

TESSALY_BENCH_ONE_CORE();
// If decoding takes 10 ms of CPU time, applying must stay under 20. The names carry no suffix
// because neither benchmark fixes its iterations or uses real time.
TESSALY_BENCH_ROW("Joiner applies 1,000 participants' requests and 13 rights vs decoding them",
                  "ApplyReplayOfRequestsAndRights", "DeserializeReplay", "cpu_time", "ours/ref", "< 2");

BENCHMARK(DeserializeReplay)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyReplayOfRequestsAndRights)->Unit(benchmark::kMillisecond);
