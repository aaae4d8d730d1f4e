// The rules of the window's timers 4-7 as tables, with the tick count given.

#include "ProcessScan.h"
#include "RollCallAnswers.h"
#include "RollCallResult.h"
#include "SlidePreloadQueue.h"
#include "VoteCountdown.h"

#include <gtest/gtest.h>

namespace {

// Step lowers the count through the reference, so four calls starting from 3 show 3, 2 and 1, and
// the fourth finds 0 and reports the end. The second part passes an inactive vote: the timer stops
// and the count of 5 is left as it was.
TEST(VoteCountdownTest, CountsDownThenEndsOrStopsWhenTheVoteIsOver)
{
    int remaining = 3;
    std::vector<VoteCountdownTick> ticks;
    for (int i = 0; i < 4; ++i)
        ticks.push_back(VoteCountdown::Step(1, remaining));
    const int shown[] = {3, 2, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ticks[i].stop);
        EXPECT_TRUE(ticks[i].show);
        EXPECT_FALSE(ticks[i].ended);
        EXPECT_EQ(ticks[i].remaining, shown[i]);
    }
    EXPECT_TRUE(ticks[3].stop && ticks[3].show && ticks[3].ended);
    EXPECT_EQ(ticks[3].remaining, 0);

    int left = 5;
    const VoteCountdownTick over = VoteCountdown::Step(0, left);
    EXPECT_TRUE(over.stop);
    EXPECT_FALSE(over.show) << "no ended state when the vote is no longer active";
    EXPECT_EQ(left, 5);
}

// What becomes of an answer depends on the phase. Before the first Start there is no roll call,
// after Start the answer is counted, and after ResultShown it changes the result already on show,
// until the next Start. A ResultShown without a Start must not open a phase.
TEST(RollCallAnswersTest, AnAnswerCountsUntilTheNextCallAndTheResultWaitsForTheLastOnes)
{
    RollCallAnswers answers;
    EXPECT_EQ(answers.Take(), RollCallAnswers::Fate::NoRollCall);
    answers.ResultShown();
    EXPECT_EQ(answers.Take(), RollCallAnswers::Fate::NoRollCall) << "no result without a call";
    answers.Start();
    EXPECT_EQ(answers.Take(), RollCallAnswers::Fate::Counted);
    answers.ResultShown();
    EXPECT_EQ(answers.Take(), RollCallAnswers::Fate::UpdatesResult);
    answers.Start();
    EXPECT_EQ(answers.Take(), RollCallAnswers::Fate::Counted) << "a new call waits for its own result";

    // The delay is the answering time in milliseconds plus 3000 for the last answers, so 10
    // seconds give 13000. Zero, negative values and anything above kMaxSeconds give 0; kMaxSeconds
    // itself is still accepted.
    const struct
    {
        int seconds;
        int delayMs;
    } delays[] = {{0, 0}, {-5, 0}, {10, 13000}, {RollCallAnswers::kMaxSeconds, RollCallAnswers::kMaxSeconds * 1000 + 3000},
                  {RollCallAnswers::kMaxSeconds + 1, 0}};
    for (const auto& d : delays)
        EXPECT_EQ(RollCallAnswers::ResultDelayMs(d.seconds), d.delayMs) << d.seconds;
}

// The row {true} is the camera and appears in neither list. Product type 0 keeps everybody else;
// product type 1 keeps those whose third value is 2, so Ann with 0 and Dee with 1 drop out. A
// participant is listed with true when either of the next two flags is set: Ann has the first, Dee
// the second, and Cid has neither.
TEST(RollCallResultTest, RowsSkipCamerasAndFollowTheProductType)
{
    const std::vector<RollCallParticipant> rows = {
        {false, QStringLiteral("Ann"), 0, true, false, false},
        {true},
        {false, QStringLiteral("Bob"), 2, false, true, true},
        {false, QStringLiteral("Cid"), 2, false, false, false},
        {false, QStringLiteral("Dee"), 1, false, true, false},
    };
    EXPECT_EQ(RollCallResult::Rows(rows, 0),
              (std::vector<RollCallRow>{{QStringLiteral("Ann"), true, false},
                                        {QStringLiteral("Bob"), true, true},
                                        {QStringLiteral("Cid"), false, false},
                                        {QStringLiteral("Dee"), true, false}}));
    EXPECT_EQ(RollCallResult::Rows(rows, 1),
              (std::vector<RollCallRow>{{QStringLiteral("Bob"), true, true}, {QStringLiteral("Cid"), false, false}}));
    EXPECT_TRUE(RollCallResult::Rows({}, 0).empty());
}

// Enqueue takes the reply over as a unique_ptr, in which null can stand for no reply at all, as
// distinct from an empty one.
std::unique_ptr<std::string> Reply(const char* text)
{
    return std::make_unique<std::string>(text);
}

// The age must exceed 1200 ms, not just reach it. Slide 1 from 0 ms is held at 1200 and leaves at
// 1300, when slide 2 from 300 ms is only 1000 old; at 1600 that one is 1300 old and follows.
TEST(SlidePreloadQueueTest, SlidesGoOutOnceOlderThan1200MsInOrder)
{
    SlidePreloadQueue queue;
    // Slide 1 at 0 ms, slide 2 at 300 ms; ticks at 1000, 1300 and 1600 ms.
    queue.Enqueue(1, Reply("a.swf|12|x|y|z"), 0);
    queue.Enqueue(2, Reply("b.swf|12|x|y|z"), 300);
    EXPECT_TRUE(queue.TakeDue(1000).empty()) << "1000 ms old: waits, and the younger one behind it";
    EXPECT_TRUE(queue.TakeDue(1200).empty()) << "1200 ms is not yet older than 1200";
    std::vector<AMFVariant> first = queue.TakeDue(1300);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["m_NewFileName"].AsString(), "a.swf");
    EXPECT_EQ(first[0]["m_PageCount"].AsString(), "12");
    EXPECT_EQ(first[0]["m_curPageNum"].AsInt(), 1);
    std::vector<AMFVariant> second = queue.TakeDue(1600);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]["m_curPageNum"].AsInt(), 2);
    EXPECT_TRUE(queue.TakeDue(100000).empty()) << "each slide goes out once";
}

// A reply needs exactly five pieces that are not empty: "n||2|c|d|e|" passes because its two empty
// pieces are not counted. The tick is start + 2000, which wraps to 1744 in 32 bits, yet the
// unsigned difference is still 2000 and the entries are due.
TEST(SlidePreloadQueueTest, BadRepliesAreDroppedAndTheTickCountMayWrap)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<std::string> reply;
        bool sent;
    };
    Case cases[] = {
        {"five pieces", Reply("n|2|c|d|e"), true},
        {"four pieces", Reply("n|2|c|d"), false},
        {"six pieces", Reply("n|2|c|d|e|f"), false},
        {"empty pieces skipped", Reply("n||2|c|d|e|"), true},
        {"no reply", nullptr, false},
        {"empty reply", Reply(""), false},
    };
    SlidePreloadQueue queue;
    const uint32_t start = 0xFFFFFF00u; // wraps before the tick
    int slide = 0;
    // Slide numbers follow the order of the rows, so the pages 1 and 4 expected below are the
    // first and the fourth row.
    for (Case& c : cases)
        queue.Enqueue(++slide, std::move(c.reply), start);
    const std::vector<AMFVariant> pages = queue.TakeDue(start + 2000);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]["m_curPageNum"].AsInt(), 1);
    EXPECT_EQ(pages[1]["m_curPageNum"].AsInt(), 4);
    EXPECT_EQ(pages[1]["m_PageCount"].AsString(), "2");
    EXPECT_TRUE(queue.TakeDue(start + 4000).empty()) << "dropped entries never come back";
}

// Each pair of a process and an equal list entry gives a row. "qq.exe" stands twice in the list,
// so processes 11 and 14 give two rows each and "thunder.exe" gives one, five in all. Names are
// compared whole, which leaves out "qq.exe.bak".
TEST(ProcessScanTest, EveryEqualNameGivesARowInProcessOrder)
{
    const std::vector<ProcessEntry> processes = {
        {10, "bash"}, {11, "qq.exe"}, {12, "thunder.exe"}, {13, "qq.exe.bak"}, {14, "qq.exe"}};
    const std::vector<WatchedProcess> rows =
        ProcessScan::Match(processes, {QStringLiteral("qq.exe"), QStringLiteral("thunder.exe"), QStringLiteral("qq.exe")});
    ASSERT_EQ(rows.size(), 5u);
    const uint32_t pids[] = {11, 11, 12, 14, 14};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].processId, pids[i]);
    EXPECT_EQ(rows[2].name, "thunder.exe");
    EXPECT_TRUE(ProcessScan::Match(processes, {}).empty()) << "no application list: nothing";
    // The list is lower-cased by the reply handler; a name in capitals matches nothing here.
    EXPECT_TRUE(ProcessScan::Match(processes, {QStringLiteral("QQ.EXE")}).empty());
}

} // namespace
