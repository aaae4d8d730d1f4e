// The vote page's plain rules: the button matrix, the layout pieces, list
// rows, answer letters and option splitting, and the remaining time.
#include "AMFVariant.h"
#include "VoteAnswerCheck.h"
#include "VoteButtonMatrix.h"
#include "VoteCellTexts.h"
#include "VoteGridRow.h"
#include "VoteLayoutPieces.h"
#include "VoteListRow.h"
#include "VoteOptions.h"
#include "VoteThemeType.h"
#include "VoteTime.h"
#include "LanguageTexts.h"

#include <gtest/gtest.h>

namespace {

// One selection and the buttons it enables. The expected values are positional, in the order noted
// beside the field, and {} means that all are off.
struct MatrixCase {
    const char* name;
    int mode, status, active;
    bool mayView;
    VoteButtons expected; // create, other, remove, start, stop, change, view, release
};

// Mode 1 is the operator; status 1 is created, 2 running and 3 ended. Create and other follow from
// the operator mode alone. Start needs a created vote and no active one, so the third case differs
// from the second only there. View and release need an ended vote and mayView, and they are the
// only buttons that another mode can get.
const MatrixCase kMatrixCases[] = {
    {"operator, nothing selected", 1, 0, 0, true, {true, true, false, false, false, false, false, false}},
    {"operator, created, idle", 1, 1, 0, true, {true, true, true, true, false, true, false, false}},
    {"operator, created, another vote runs", 1, 1, 1, true, {true, true, true, false, false, true, false, false}},
    {"operator, running", 1, 2, 1, true, {true, true, false, false, true, false, false, false}},
    {"operator, ended, may view", 1, 3, 0, true, {true, true, true, false, false, false, true, true}},
    {"operator, ended, may not view", 1, 3, 0, false, {true, true, true, false, false, false, false, false}},
    {"operator, unknown status", 1, 7, 0, true, {true, true, false, false, false, false, false, false}},
    {"viewer, created", 0, 1, 0, true, {}},
    {"viewer, running", 0, 2, 0, true, {}},
    {"viewer, ended, may view", 0, 3, 0, true, {false, false, false, false, false, false, true, true}},
    {"viewer, ended, may not view", 0, 3, 0, false, {}},
    {"mode 2 is no operator", 2, 1, 0, true, {}},
    {"mode 2, ended", 2, 3, 0, true, {false, false, false, false, false, false, true, true}},
};

// Compares all eight flags at once, so a button that is wrongly on fails as surely as one that is
// missing.
TEST(VoteButtonMatrix, EveryCombination)
{
    for (const MatrixCase& c : kMatrixCases)
        EXPECT_EQ(VoteButtonMatrix::For(c.mode, c.status, c.active, c.mayView), c.expected) << c.name;
}

TEST(VoteButtonMatrix, ReleaseNeverFollowsFromAnEndedRowToACreatedOne)
{
    // Each selection is computed whole; a created vote after an ended one has no release.
    EXPECT_TRUE(VoteButtonMatrix::For(1, 3, 0, true).release);
    EXPECT_FALSE(VoteButtonMatrix::For(1, 1, 0, true).release);
    EXPECT_FALSE(VoteButtonMatrix::For(1, 1, 0, true).view);
}

// One page state and the layout rows expected for it, as texts.
struct LayoutCase {
    const char* name;
    bool resultView;
    int status;
    std::vector<std::string> expected;
};

// The second row holds the column widths, the third the controls in the same columns, the fourth
// the list below them. Each status puts its own buttons between the two fixed ones and the
// countdown: an ended vote adds 41, 44 and 45 for remove, view and release.
TEST(VoteLayoutPieces, RowsPerSelectedStatus)
{
    // All widths differ, so a width put under the wrong button shows up in the row.
    const VoteButtonWidths w{.create = 80, .otherVote = 70, .start = 40, .remove = 41, .change = 42, .stop = 43,
        .view = 44, .release = 45, .close = 46};
    const LayoutCase cases[] = {
        {"none", false, 0, {"EvaLayout, 4, 4, 4, 4", "zzz,80,70,X,120", "25,VoteBtn,OtherVoteBtn,,VoteTime", "X,VoteList,-,-,-"}},
        {"created", false, 1,
            {"EvaLayout, 4, 4, 4, 4", "zzz,80,70,40,41,42,X,120", "25,VoteBtn,OtherVoteBtn,StartVote,DelVote,RepairVote,,VoteTime",
                "X,VoteList,-,-,-,-,-,-"}},
        {"running", false, 2,
            {"EvaLayout, 4, 4, 4, 4", "zzz,80,70,43,X,120", "25,VoteBtn,OtherVoteBtn,StopVote,,VoteTime", "X,VoteList,-,-,-,-"}},
        {"ended", false, 3,
            {"EvaLayout, 4, 4, 4, 4", "zzz,80,70,41,44,45,X,120",
                "25,VoteBtn,OtherVoteBtn,DelVote,ViewVote,ReleaseResBtn,,VoteTime", "X,VoteList,-,-,-,-,-,-"}},
        {"unknown adds no piece", false, 9, {"EvaLayout, 4, 4, 4, 4", "zzz,80,70", "25,VoteBtn,OtherVoteBtn", "X,VoteList,-"}},
        {"result view", true, 3, {"EvaLayout, 4, 4, 4, 4", "zzz,X,46", "25,,CloseVoteResultDlg", "X,MyVoteIE,-"}},
    };
    for (const LayoutCase& c : cases)
        EXPECT_EQ(VoteLayoutPieces::Rows(c.resultView, c.status, w), c.expected) << c.name;
}

// A width without its cell, or a cell without its width, would shift all controls after it, so the
// three rows must agree for each known status.
TEST(VoteLayoutPieces, EveryRowHasAsManyColumnsAsTheWidths)
{
    // Counts the commas plus one, so an empty cell between two commas counts as a column too. The
    // row for a created vote has 7 commas and thus 8 columns.
    const auto columns = [](const std::string& row) { return std::count(row.begin(), row.end(), ',') + 1; };
    for (int status = 0; status <= 3; ++status) {
        // Default widths are enough, since only the number of columns is compared.
        const auto rows = VoteLayoutPieces::Rows(false, status, VoteButtonWidths{});
        EXPECT_EQ(columns(rows[1]), columns(rows[2])) << status;
        EXPECT_EQ(columns(rows[1]), columns(rows[3])) << status;
    }
}

// The same row once with numbers and once with texts must read the same. The id, the minutes and
// the result flag come out as texts, the status, type and must-answer as integers.
TEST(VoteRows, GridRowReadsNumbersAndNumericTextsAlike)
{
    AMFVariant numbers = AMFVariant::MakeObject();
    numbers["voteid"] = 12;
    numbers["title"] = "Lunch";
    numbers["status"] = 2;
    numbers["type"] = 1;
    numbers["ismustanswer"] = 1;
    numbers["expiretime"] = 5;
    numbers["isresultshow"] = 1;
    // Starts as a copy, so the title is the same in both and only the other fields change their
    // form.
    AMFVariant texts = numbers;
    texts["voteid"] = "12";
    texts["status"] = "2";
    texts["type"] = "1";
    texts["ismustanswer"] = "1";
    texts["expiretime"] = "5";
    texts["isresultshow"] = "1";
    for (const AMFVariant* source : {&numbers, &texts}) {
        const VoteGridRow row = VoteGridRow::Read(*source);
        EXPECT_EQ(row.voteId, "12");
        EXPECT_EQ(row.title, "Lunch");
        EXPECT_EQ(row.status, 2);
        EXPECT_EQ(row.type, 1);
        EXPECT_EQ(row.mustAnswer, 1);
        EXPECT_EQ(row.expireTime, "5");
        EXPECT_EQ(row.resultShow, "1");
    }
}

// Reading stops at the first character that is no digit: "3x" gives 3 and "abc" gives 0. A number
// too large for an int stops at INT_MAX. The displayed text keeps the stored string and doesn't
// use the parsed number, so "x" shows as "xmin".
TEST(VoteRows, ListRowTakesLeadingNumbers)
{
    const struct {
        const char* expire;
        const char* id;
        int minutes, voteId;
    } cases[] = {{"5", "12", 5, 12}, {"0", "7", 0, 7}, {"", "", 0, 0}, {"x", "abc", 0, 0}, {"99999999999", "3x", INT_MAX, 3}};
    for (const auto& c : cases) {
        VoteGridRow grid;
        grid.voteId = c.id;
        grid.expireTime = c.expire;
        const VoteListRow row = VoteListRow::FromGrid(grid, "min");
        EXPECT_EQ(row.timeLimitText, std::string(c.expire) + "min");
        EXPECT_EQ(row.Minutes(), c.minutes) << c.expire;
        EXPECT_EQ(row.VoteId(), c.voteId) << c.id;
    }
}

// A single bar or tilde belongs to the option: "A|B" stays whole because its bar doesn't start a
// full separator. Empty pieces are dropped, so separators at the start, at the end or side by side
// add no option, and the third case gives only A and B.
TEST(VoteOptions, SplitAtTheWholeSeparatorOnly)
{
    const struct {
        const char* solution;
        std::vector<std::string> expected;
    } cases[] = {
        {"Pizza|~~|Soup", {"Pizza", "Soup"}},
        {"A|B|~~|C~D|~~|E", {"A|B", "C~D", "E"}},
        {"|~~|A|~~||~~|B|~~|", {"A", "B"}},
        {"one", {"one"}},
        {"", {}},
        {"|~~~|", {"|~~~|"}}, // no whole separator in it
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoteOptions::Split(c.solution), c.expected) << c.solution;
}

// Each checked option gives the letter of its position, from A at index 0, so the first and third
// of three give "AC". An open question gives no letters even with a checked option.
TEST(VoteOptions, AnswerLetters)
{
    using T = VoteThemeType;
    EXPECT_EQ(VoteOptions::Answer(T::kMultipleChoice, {true, false, true}), "AC");
    EXPECT_EQ(VoteOptions::Answer(T::kSingleChoice, {false, true, false}), "B");
    EXPECT_EQ(VoteOptions::Answer(T::kSingleChoice, {false, false}), "");
    EXPECT_EQ(VoteOptions::Answer(T::kMultipleChoice, {}), "");
    EXPECT_EQ(VoteOptions::Answer(T::kOpenAnswer, {true}), "");
    EXPECT_EQ(VoteOptions::Letter(25), 'Z');
}

// Each case is minutes * 60 + begin - now, kept between 0 and the full time. The late joiner gets
// 60 + 1000 - 1045 = 15; the vote already over would get -40 and is raised to 0. In the last case
// both times are clamped before the subtraction, which would overflow otherwise.
TEST(VoteTime, RemainingCountsFromTheServersStart)
{
    const struct {
        const char* elapse;
        int64_t begin, now;
        int expected;
    } cases[] = {
        {"1", 1000, 1000, 60},
        {"1", 1000, 1045, 15},    // a late joiner
        {"1", 1000, 1100, 0},     // already over
        {"2", 1000, 990, 120},    // a clock ahead of ours never adds time
        {"0", 1000, 1000, VoteTime::kUnlimited},
        {"", 1000, 1000, VoteTime::kUnlimited},
        {"1", INT64_MIN, INT64_MAX, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoteTime::Remaining(c.elapse, c.begin, c.now), c.expected) << c.elapse << ' ' << c.begin << ' ' << c.now;
}

// Only the colon is added; the blank before the unit has to come with the word itself.
TEST(VoteTime, CountdownText)
{
    EXPECT_EQ(VoteTime::CountdownText("Time left", 42, " s"), "Time left:42 s");
}

// An answer is demanded only when the must value is exactly 1, so 2 accepts an empty one. Choice
// questions are judged by their letters and open ones by their text, where blanks and line breaks
// alone count as no answer. An unknown kind such as 7 is accepted.
TEST(VoteAnswerCheck, OnlyMustAnswerOneDemandsAnAnswer)
{
    using R = VoteAnswerCheck::Result;
    using T = VoteThemeType;
    const struct {
        int must, type;
        const char* select;
        const char* open;
        R expected;
    } cases[] = {
        {1, T::kSingleChoice, "", "", R::MustChoose},
        {1, T::kSingleChoice, "B", "", R::Accepted},
        {1, T::kMultipleChoice, "", "", R::MustChoose},
        {1, T::kMultipleChoice, "AC", "", R::Accepted},
        {1, T::kOpenAnswer, "", "", R::MustAnswer},
        {1, T::kOpenAnswer, "", " \r\n ", R::MustAnswer},
        {1, T::kOpenAnswer, "", "Soon", R::Accepted},
        {0, T::kSingleChoice, "", "", R::Accepted},
        {0, T::kOpenAnswer, "", "", R::Accepted},
        {2, T::kMultipleChoice, "", "", R::Accepted},
        {1, 7, "", "", R::Accepted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoteAnswerCheck::Check(c.must, c.type, c.select, c.open), c.expected) << c.must << ' ' << c.type << " '" << c.open << "'";
}

// The texts are language globals, so the test sets each to a different word and can tell which one
// was chosen. Any status outside 1 to 3 reads as no vote.
TEST(VoteCellTexts, StatusTypeAndMustAnswerTexts)
{
    g_BSM_label_ballotNotStart = QStringLiteral("not started");
    g_BSM_label_balloting = QStringLiteral("running");
    g_CF_ballot_end = QStringLiteral("ended");
    g_BSM_label_NoBallot = QStringLiteral("no vote");
    g_Vote_sign = QStringLiteral("signed");
    g_Vote_Anonymous = QStringLiteral("anonymous");
    g_BSM_label_mustAnswer = QStringLiteral("must");
    g_BSM_label_nonBiAnswer = QStringLiteral("optional");
    const struct {
        int status;
        const char* text;
    } statuses[] = {{1, "not started"}, {2, "running"}, {3, "ended"}, {0, "no vote"}, {4, "no vote"}, {-1, "no vote"}};
    for (const auto& c : statuses)
        EXPECT_EQ(VoteCellTexts::Status(c.status), QString::fromUtf8(c.text)) << c.status;
    EXPECT_EQ(VoteCellTexts::Type(1), QStringLiteral("signed"));
    EXPECT_EQ(VoteCellTexts::Type(0), QStringLiteral("anonymous"));
    // Only type 1 is signed; the unknown type 2 falls to anonymous.
    EXPECT_EQ(VoteCellTexts::Type(2), QStringLiteral("anonymous"));
    EXPECT_EQ(VoteCellTexts::MustAnswer(1), QStringLiteral("must"));
    EXPECT_EQ(VoteCellTexts::MustAnswer(0), QStringLiteral("optional"));
}

} // namespace
