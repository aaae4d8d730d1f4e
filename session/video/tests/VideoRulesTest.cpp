/*
 * Pins the video rules with plain facts going in and expected decisions coming out: whether a
 * watch request goes through, where a picture comes from and how it stops, which rows a cycle step
 * opens, where a downloaded picture is saved, whose answers count, and how the list of synced
 * pairs changes. The request, source and picture path rows are independent of one another, so they
 * can be added or moved freely. Three tests carry state from call to call and depend on their
 * order: the cycle walk feeds each nextPos into the next step, the answer gate remembers who was
 * asked, and the pair list is shared by all its steps.
 */
#include "AVPropGate.h"
#include "PictureDownloadPath.h"
#include "SyncWatchEntries.h"
#include "VideoCycleWalk.h"
#include "WatchRequestGate.h"
#include "WatchSourcePlan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Gate = WatchRequestGate::Outcome;

// The rows that matter most are those where two rules meet. An attendee's stop in sync mode still
// gives AlertSyncMode, so sync mode is checked before the action. An audit gets that same alert in
// sync mode and is ignored only outside it. A stop for a live user under product 1 is ignored, so
// that check also comes before the stop. The limit holds back watches only: with 4 open and a
// limit of 4 a watch alerts, while a stop goes through.
TEST(WatchRequestGate, ChecksInOrder)
{
    struct Row { const char* name; WatchRequestFacts facts; Gate expected; };
    // Every row starts from a limit of 4, so the limit decides only the rows that raise openVideos
    // to 4 or lower maxOpenVideos to 0.
    auto base = [] { WatchRequestFacts f; f.maxOpenVideos = 4; return f; };
    std::vector<Row> rows;
    { auto f = base(); rows.push_back({"plain watch", f, Gate::Watch}); }
    { auto f = base(); f.action = 2; rows.push_back({"plain stop", f, Gate::UnWatch}); }
    { auto f = base(); f.openVideos = 4; rows.push_back({"fifth watch at limit 4", f, Gate::AlertTooMany}); }
    { auto f = base(); f.openVideos = 4; f.action = 2; rows.push_back({"stop at the limit", f, Gate::UnWatch}); }
    { auto f = base(); f.syncVideoMode = true; rows.push_back({"attendee in sync mode", f, Gate::AlertSyncMode}); }
    { auto f = base(); f.syncVideoMode = true; f.action = 2; rows.push_back({"attendee stop in sync mode", f, Gate::AlertSyncMode}); }
    { auto f = base(); f.syncVideoMode = true; f.localIsAudit = true; rows.push_back({"audit in sync mode", f, Gate::AlertSyncMode}); }
    { auto f = base(); f.localIsAudit = true; rows.push_back({"audit outside sync mode", f, Gate::Ignore}); }
    { auto f = base(); f.syncVideoMode = true; f.localIsChairman = true; rows.push_back({"chairman in sync mode", f, Gate::Watch}); }
    { auto f = base(); f.syncVideoMode = true; f.productType = 1; rows.push_back({"sync mode, product 1", f, Gate::Watch}); }
    { auto f = base(); f.productType = 1; f.followVideo = true; rows.push_back({"follow video", f, Gate::Ignore}); }
    { auto f = base(); f.productType = 1; f.cameraSyncWatched = true; rows.push_back({"sync-watched camera", f, Gate::Ignore}); }
    { auto f = base(); f.productType = 1; f.participantIsLive = true; f.action = 2; rows.push_back({"live user", f, Gate::Ignore}); }
    { auto f = base(); f.productType = 1; f.followVideo = true; f.localIsChairman = true; rows.push_back({"chairman follows", f, Gate::Watch}); }
    { auto f = base(); f.productType = 0; f.followVideo = true; rows.push_back({"follow in product 0", f, Gate::Watch}); }
    { auto f = base(); f.maxOpenVideos = 0; rows.push_back({"no videos allowed", f, Gate::AlertTooMany}); }
    // All rows share one loop, so the name streamed into the expectation is what tells a failing
    // row from the others.
    for (const Row& row : rows)
        EXPECT_EQ(WatchRequestGate::Decide(row.facts), row.expected) << row.name;
}

using Source = WatchPlan::Source;
using Stop = UnWatchPlan::Stop;

// A still picture replaces only camera 0: with hasPicture set, camera 1 is still played from the
// remote owner. In sync mode under product 0 the watch call is left to the chairman's manual
// choice, and in auto mode the chairman publishes the sync item instead of calling. Product 1
// calls the owner even in sync mode. An existing window stops product 1 from opening anything, and
// then nothing is called or published either, while product 0 opens the pair again.
TEST(WatchSourcePlan, WatchChoosesSourceAndRelay)
{
    // The three flags are expected in every row, also where they are false, so a source chosen
    // correctly with an extra call or publication still fails.
    struct Row { const char* name; WatchPairFacts facts; Source source; bool call; bool syncItem; bool allWatchOwn; };
    std::vector<Row> rows;
    { WatchPairFacts f; rows.push_back({"remote camera", f, Source::RemotePlay, true, false, false}); }
    { WatchPairFacts f; f.hasPicture = true; rows.push_back({"picture, camera 0", f, Source::Picture, false, false, false}); }
    { WatchPairFacts f; f.hasPicture = true; f.camera = 1; rows.push_back({"picture, camera 1", f, Source::RemotePlay, true, false, false}); }
    { WatchPairFacts f; f.ownCamera = true; rows.push_back({"own camera", f, Source::LocalPreview, false, false, false}); }
    { WatchPairFacts f; f.syncVideoMode = true; f.syncVideoAuto = true; rows.push_back({"sync auto, attendee", f, Source::RemotePlay, false, false, false}); }
    { WatchPairFacts f; f.syncVideoMode = true; f.syncVideoAuto = true; f.localIsChairman = true; rows.push_back({"sync auto, chairman", f, Source::RemotePlay, false, true, false}); }
    { WatchPairFacts f; f.syncVideoMode = true; f.localIsChairman = true; rows.push_back({"sync manual, chairman", f, Source::RemotePlay, true, false, false}); }
    { WatchPairFacts f; f.syncVideoMode = true; rows.push_back({"sync manual, attendee", f, Source::RemotePlay, false, false, false}); }
    { WatchPairFacts f; f.syncVideoMode = true; f.syncVideoAuto = true; f.localIsChairman = true; f.ownCamera = true; rows.push_back({"sync auto, own camera", f, Source::LocalPreview, false, true, true}); }
    { WatchPairFacts f; f.productType = 1; f.syncVideoMode = true; rows.push_back({"product 1, sync", f, Source::RemotePlay, true, false, false}); }
    { WatchPairFacts f; f.productType = 1; f.followVideo = true; f.localIsChairman = true; rows.push_back({"product 1, chairman follow", f, Source::RemotePlay, true, true, false}); }
    { WatchPairFacts f; f.productType = 1; f.windowExists = true; f.localIsChairman = true; f.followVideo = true; rows.push_back({"product 1, window exists", f, Source::None, false, false, false}); }
    { WatchPairFacts f; f.windowExists = true; rows.push_back({"product 0, window exists", f, Source::RemotePlay, true, false, false}); }
    for (const Row& row : rows) {
        WatchPlan plan = WatchSourcePlan::ForWatch(row.facts);
        EXPECT_EQ(plan.source, row.source) << row.name;
        EXPECT_EQ(plan.sendWatchCall, row.call) << row.name;
        EXPECT_EQ(plan.publishSyncItem, row.syncItem) << row.name;
        EXPECT_EQ(plan.everybodyWatchesOwn, row.allWatchOwn) << row.name;
    }
    // Runtime types 0 and 3 lie on either side of the two low latency ones, so widening the range
    // in either direction fails here.
    for (int runtime : {0, 1, 2, 3}) {
        WatchPairFacts f;
        f.ownerRuntimeType = runtime;
        EXPECT_EQ(WatchSourcePlan::ForWatch(f).lowLatencyPlay, runtime == 1 || runtime == 2) << runtime;
    }
}

// The stop follows the source that was opened: a picture only loses its window, the own camera
// ends its preview, and a remote camera ends its play. Only a remote play may cost unwatch calls,
// and their number varies: one normally, none in sync auto mode, where the chairman deletes the
// sync item instead, and two for product 1 in manual sync mode. The two calls are expected
// behaviour here, so folding them into one breaks the row.
TEST(WatchSourcePlan, UnWatchStopsSourceAndTellsOwner)
{
    struct Row { const char* name; WatchPairFacts facts; Stop stop; int calls; bool deleteItem; bool release; };
    std::vector<Row> rows;
    { WatchPairFacts f; rows.push_back({"remote camera", f, Stop::RemotePlay, 1, false, false}); }
    { WatchPairFacts f; f.hasPicture = true; rows.push_back({"picture", f, Stop::RemoveWindow, 0, false, false}); }
    { WatchPairFacts f; f.ownCamera = true; rows.push_back({"own camera", f, Stop::LocalPreview, 0, false, false}); }
    { WatchPairFacts f; f.syncVideoMode = true; rows.push_back({"sync manual", f, Stop::RemotePlay, 1, false, false}); }
    { WatchPairFacts f; f.syncVideoMode = true; f.syncVideoAuto = true; rows.push_back({"sync auto", f, Stop::RemotePlay, 0, false, false}); }
    { WatchPairFacts f; f.productType = 1; f.syncVideoMode = true; rows.push_back({"product 1 sync manual: twice", f, Stop::RemotePlay, 2, false, false}); }
    { WatchPairFacts f; f.syncVideoMode = true; f.syncVideoAuto = true; f.localIsChairman = true; f.ownCamera = true; rows.push_back({"chairman own camera", f, Stop::LocalPreview, 0, true, true}); }
    { WatchPairFacts f; f.syncVideoMode = true; f.syncVideoAuto = true; f.localIsChairman = true; rows.push_back({"chairman remote", f, Stop::RemotePlay, 0, true, false}); }
    for (const Row& row : rows) {
        UnWatchPlan plan = WatchSourcePlan::ForUnWatch(row.facts);
        EXPECT_EQ(plan.stop, row.stop) << row.name;
        EXPECT_EQ(plan.unwatchCalls, row.calls) << row.name;
        EXPECT_EQ(plan.deleteSyncItem, row.deleteItem) << row.name;
        EXPECT_EQ(plan.releaseOwnWatchers, row.release) << row.name;
    }
}

using Pairs = std::vector<std::pair<unsigned, int>>;

// Reduces a step to user and camera pairs, which compare with a plain list. The order is kept, so
// a test also fails when the right rows are opened in the wrong order.
Pairs Opened(const CycleStep& step)
{
    Pairs pairs;
    for (const auto& p : step.open)
        pairs.emplace_back(p.userId, p.camera);
    return pairs;
}

// The fields of a row are hasData, userId, camera, cameraStatus, role and isLocal. Role 2 and
// camera status 0 each take a row out of the walk, while status 2 leaves it in, which is why user
// 5 is opened.
TEST(VideoCycleWalk, FollowsTheRuleAndWraps)
{
    // Five rows: 3 is an audit, 4 has no camera. The walk rule holds over the
    // worked example, which has the third step start again at row 1.
    std::vector<CycleRow> rows = {
        {true, 1, 0, 1, 0, false}, {true, 2, 0, 1, 0, false}, {true, 3, 0, 1, 2, false},
        {true, 4, 0, 0, 0, false}, {true, 5, 0, 2, 0, false}};
    CycleStep s1 = VideoCycleWalk::Step(rows, 0, 2, true);
    EXPECT_EQ(Opened(s1), (Pairs{{1, 0}, {2, 0}}));
    // Starts where the first step ended. Users 3 and 4 are passed over without using up the count,
    // so the step opens 5 and then wraps round to 1 to reach its two videos.
    CycleStep s2 = VideoCycleWalk::Step(rows, s1.nextPos, 2, true);
    EXPECT_EQ(Opened(s2), (Pairs{{5, 0}, {1, 0}}));
    CycleStep s3 = VideoCycleWalk::Step(rows, s2.nextPos, 2, true);
    EXPECT_EQ(Opened(s3), (Pairs{{2, 0}, {5, 0}}));
    // A position past the end (the list shrank) starts at the top.
    EXPECT_EQ(Opened(VideoCycleWalk::Step(rows, 40, 1, true)), (Pairs{{1, 0}}));
}

TEST(VideoCycleWalk, OwnRowsAndEmptyLists)
{
    // The first row is the local user's own camera and the last has no data. The final argument of
    // Step decides whether own rows take part; a row without data never does.
    std::vector<CycleRow> rows = {{true, 7, 0, 1, 0, true}, {true, 8, 1, 1, 0, false}, {false, 0, 0, 0, 0, false}};
    EXPECT_EQ(Opened(VideoCycleWalk::Step(rows, 0, 2, true)), (Pairs{{7, 0}, {8, 1}}));
    // Two videos are asked for but only user 8 qualifies. The walk opens him once and ends after
    // one round instead of repeating him to fill the count.
    EXPECT_EQ(Opened(VideoCycleWalk::Step(rows, 0, 2, false)), (Pairs{{8, 1}}));

    std::vector<CycleRow> onlyOwn = {{true, 7, 0, 1, 0, true}};
    CycleStep excluded = VideoCycleWalk::Step(onlyOwn, 0, 3, false);
    EXPECT_TRUE(excluded.open.empty()) << "every step only stops the videos";
    EXPECT_EQ(Opened(VideoCycleWalk::Step(onlyOwn, 0, 3, true)), (Pairs{{7, 0}}));
    EXPECT_TRUE(VideoCycleWalk::Step({}, 3, 2, true).open.empty());
    EXPECT_TRUE(VideoCycleWalk::Step(rows, 0, 0, true).open.empty());
    // A step that opens nothing still hands back a position inside the list.
    struct Case { std::vector<CycleRow> rows; int pos; int count; int nextPos; };
    // These pairs of position and count open nothing, yet nextPos must be usable for the next
    // step. Position 2 of three rows is kept, while 40, the huge value and -5 fall back to 0, as
    // does any position in an empty list. A count of -1 is treated like a count of nothing.
    for (const Case& c : {Case{{}, 3, 2, 0}, Case{rows, 1094713344, 0, 0}, Case{rows, 40, -1, 0}, Case{rows, 2, 0, 2},
                          Case{rows, -5, 0, 0}})
        EXPECT_EQ(VideoCycleWalk::Step(c.rows, c.pos, c.count, true).nextPos, c.nextPos) << c.pos << " " << c.count;
}

// The local name is the user's id, a dash and the last segment of the address, so me.png of user
// 12 becomes 12-me.png. The id is what keeps the same file name of two users apart. A leading
// slash in the address makes no difference to the remote path.
TEST(PictureDownloadPath, SavesPerUserInsidePictures)
{
    const QString dir = QStringLiteral("/home/u/.tessaly/Pictures");
    auto a = PictureDownloadPath::Make(QStringLiteral("uploads/1001/me.png"), 12, dir);
    auto b = PictureDownloadPath::Make(QStringLiteral("/uploads/1001/me.png"), 13, dir);
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(a.localPath, dir + QStringLiteral("/12-me.png"));
    EXPECT_EQ(b.localPath, dir + QStringLiteral("/13-me.png")) << "two users never share a file";
    // Appended to a base such as "http://host:8080": one separator between.
    EXPECT_EQ(a.remotePath, QStringLiteral("/uploads/1001/me.png"));
    EXPECT_EQ(b.remotePath, a.remotePath);

    // Each entry has a different reason to be refused: no file name, a dot segment, a scheme or
    // host, a user part, a backslash, a query, a fragment, a drive letter or a control character.
    // They are refused whole, not trimmed to something usable.
    for (const char* hostile : {"", "/", "uploads/../../etc/passwd", "uploads/1001/..", "..",
                                "http://evil/x.png", "//evil/x.png", "user@evil/x.png", "uploads\\..\\x.png",
                                "uploads/./x.png", "a/b?c=1", "uploads/x.png#frag", "C:/x.png",
                                "uploads/\n.png"}) {
        auto r = PictureDownloadPath::Make(QString::fromUtf8(hostile), 12, dir);
        EXPECT_FALSE(r.ok) << hostile;
        // The path must be empty as well, so a caller that overlooks ok has no file name to write
        // to.
        EXPECT_TRUE(r.localPath.isEmpty()) << hostile;
    }
}

TEST(AVPropGate, ChairmanOnlyAndAnswersInTime)
{
    // A sender counts only when he is the chairman. The id 0 is refused even when both sides are
    // 0, since two missing ids would otherwise look like a match.
    EXPECT_TRUE(AVPropGate::AcceptFromSender(5, 5));
    EXPECT_FALSE(AVPropGate::AcceptFromSender(6, 5));
    EXPECT_FALSE(AVPropGate::AcceptFromSender(0, 0)) << "no chairman in the roster";

    AVPropGate gate;
    // Times are passed into the gate, so the test can move a made-up clock by 31 seconds without
    // waiting.
    const auto t0 = AVPropGate::Clock::time_point{} + std::chrono::hours(1);
    EXPECT_FALSE(gate.AcceptAnswer(9, t0)) << "never asked";
    gate.NoteAsked(9, t0);
    EXPECT_FALSE(gate.AcceptAnswer(8, t0 + std::chrono::seconds(1))) << "somebody else answers";
    // This also shows that the refused answer of user 8 did not use up the question put to user 9.
    // 29 seconds is in time and 31 is too late; the exact edge between them is not pinned.
    EXPECT_TRUE(gate.AcceptAnswer(9, t0 + std::chrono::seconds(29)));
    EXPECT_FALSE(gate.AcceptAnswer(9, t0 + std::chrono::seconds(29))) << "one answer per question";
    // Asked again because the accepted answer used up the first question. Without this the next
    // refusal would only repeat the "never asked" case and say nothing about time.
    gate.NoteAsked(9, t0);
    EXPECT_FALSE(gate.AcceptAnswer(9, t0 + std::chrono::seconds(31))) << "too late";
}

// Builds an entry with the two keys that identify a pair. With withInfo it also carries userInfo,
// which Keep must strip before storing.
AMFVariant WatchEntry(uint32_t user, uint32_t camera, bool withInfo = false)
{
    AMFVariant entry = AMFVariant::MakeObject();
    entry["userID"] = user;
    entry["videoID"] = camera;
    if (withInfo)
        entry["userInfo"] = AMFVariant::MakeObject();
    return entry;
}

// The list is what keeps an item's echo from being sent again: each pair is
// in it once, and only the first removal of a pair reports it.
TEST(SyncWatchEntries, KeepsEachPairOnceAndRemovesItOnce)
{
    // One step on the shared list. The steps build on each other, so inserting or moving one
    // changes what all later ones must expect in after.
    struct Step
    {
        const char* what;
        bool keep;       // else remove
        AMFVariant entry;
        bool removed;    // what a removal answers
        std::vector<std::pair<uint32_t, uint32_t>> after;
    };
    const Step steps[] = {
        {"kept without the user's details", true, WatchEntry(12, 0, true), false, {{12, 0}}},
        {"another camera of his", true, WatchEntry(12, 1), false, {{12, 0}, {12, 1}}},
        {"the same pair again: still once, now last", true, WatchEntry(12, 0, true), false, {{12, 1}, {12, 0}}},
        {"a pair nobody kept", false, WatchEntry(13, 0), false, {{12, 1}, {12, 0}}},
        {"same user, other camera than asked", false, WatchEntry(12, 2), false, {{12, 1}, {12, 0}}},
        {"the kept pair", false, WatchEntry(12, 0, true), true, {{12, 1}}},
        {"its echo", false, WatchEntry(12, 0), false, {{12, 1}}},
    };
    std::vector<AMFVariant> list;
    for (const Step& step : steps) {
        if (step.keep)
            SyncWatchEntries::Keep(list, step.entry);
        else
            EXPECT_EQ(SyncWatchEntries::Remove(list, step.entry), step.removed) << step.what;
        // The whole list is compared in order, which catches a duplicate as well as a repeated
        // pair that stayed in its old place instead of moving to the end.
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        for (const AMFVariant& entry : list) {
            EXPECT_FALSE(entry.HasKey("userInfo")) << step.what;
            pairs.emplace_back(entry["userID"].AsUInt(), entry["videoID"].AsUInt());
        }
        EXPECT_EQ(pairs, step.after) << step.what;
    }
}

} // namespace
