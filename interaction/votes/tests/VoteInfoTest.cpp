// The vote record the editor sends and the "GetVote" result it loads back.
#include "AMFVariant.h"
#include "VoteInfo.h"

#include <gtest/gtest.h>

namespace {

// The title has blanks on both sides to show the trimming, and the second question has no options.
VoteInfo SampleVote()
{
    VoteInfo info;
    info.title = "  Lunch  ";
    info.type = VoteInfo::kTypeSigned;
    info.mustAnswer = false;
    info.expireTime = 5;
    info.questions = {{"Where?", {"Pizza", "Soup"}}, {"Why?", {}}};
    return info;
}

// ToVariant trims the title and writes the must-answer flag as 0 or 1. The questions sit under
// text keys counted from 001, while the options of a question are reached by position from 0.
TEST(VoteInfo, RecordCarriesTheKeysTheWebServiceReads)
{
    const AMFVariant record = SampleVote().ToVariant("1001");
    EXPECT_EQ(record["MeetingID"].AsString(), "1001");
    EXPECT_EQ(record["Title"].AsString(), "Lunch");
    EXPECT_EQ(record["Type"].AsInt(), 1);
    EXPECT_EQ(record["IsMustAnswer"].AsInt(), 0);
    EXPECT_EQ(record["expiretime"].AsInt(), 5);
    // SampleVote doesn't set this value, so 1 is what a vote sends by default.
    EXPECT_EQ(record["ResultShow"].AsInt(), 1);
    const AMFVariant& voteArray = record["VoteArray"];
    ASSERT_TRUE(voteArray.HasKey("001"));
    ASSERT_TRUE(voteArray.HasKey("002"));
    EXPECT_FALSE(voteArray.HasKey("003"));
    EXPECT_EQ(voteArray["001"]["Content"].AsString(), "Where?");
    EXPECT_EQ(voteArray["001"]["Item"][1].AsString(), "Soup");
    EXPECT_EQ(voteArray["002"]["Item"].MapSize(), 0u);
}

// Numbers are padded to three digits, and a longer one is not cut.
TEST(VoteInfo, KeysHaveThreeDigits)
{
    EXPECT_EQ(VoteQuestion::Key(1), "001");
    EXPECT_EQ(VoteQuestion::Key(42), "042");
    EXPECT_EQ(VoteQuestion::Key(1000), "1000");
}

// One input of the check; questions is how many the vote holds, not their text.
struct CheckCase {
    const char* name;
    std::string title;
    size_t questions;
    VoteInfo::Check expected;
};

TEST(VoteInfo, ValidateNeedsATitleAndAQuestion)
{
    const CheckCase cases[] = {
        {"ok", "Lunch", 1, VoteInfo::Check::Ok},
        {"empty title", "", 1, VoteInfo::Check::EmptyTitle},
        {"blank title", " \t ", 1, VoteInfo::Check::EmptyTitle},
        {"no question", "Lunch", 0, VoteInfo::Check::NoQuestion},
    };
    for (const CheckCase& check : cases) {
        VoteInfo info;
        info.title = check.title;
        // The check depends on the number of questions, so one filler question serves for all.
        info.questions.resize(check.questions, VoteQuestion{"Q", {}});
        EXPECT_EQ(info.Validate(), check.expected) << check.name;
    }
}

// Sending and loading must agree on the keys. The title is compared with "Lunch" because it was
// trimmed on the way out; the questions must return unchanged.
TEST(VoteInfo, LoadsBackWhatItSent)
{
    AMFVariant stored = SampleVote().ToVariant("1001");
    stored["voteid"] = "17";
    const VoteInfo loaded = VoteInfo::FromVariant(stored);
    EXPECT_EQ(loaded.voteId, "17");
    EXPECT_EQ(loaded.title, "Lunch");
    EXPECT_EQ(loaded.type, VoteInfo::kTypeSigned);
    EXPECT_FALSE(loaded.mustAnswer);
    EXPECT_EQ(loaded.expireTime, 5);
    EXPECT_EQ(loaded.questions, SampleVote().questions);
}

// Here the id is a number and the flags are texts, the reverse of what the editor sends, and the
// questions are an array without the 001 keys.
TEST(VoteInfo, LoadReadsNumbersThroughTextsArraysByPositionAndSkipsNullQuestions)
{
    AMFVariant vote = AMFVariant::MakeObject();
    vote["voteid"] = 9;
    vote["Title"] = "T";
    vote["Type"] = "0";
    vote["IsMustAnswer"] = "1";
    vote["expiretime"] = "99"; // beyond what the spin offers
    AMFVariant questions = AMFVariant::MakeArray();
    questions.PushToArray(AMFVariant());
    questions.PushToArray(VoteQuestion{"Q", {"A"}}.ToVariant());
    // A text in place of a question is dropped like the null entry, so one of three remains.
    questions.PushToArray(AMFVariant("not a question"));
    vote["VoteArray"] = questions;
    const VoteInfo loaded = VoteInfo::FromVariant(vote);
    EXPECT_EQ(loaded.voteId, "9");
    EXPECT_EQ(loaded.type, VoteInfo::kTypeAnonymous);
    EXPECT_TRUE(loaded.mustAnswer);
    // Too many minutes are lowered to the limit, not refused.
    EXPECT_EQ(loaded.expireTime, VoteInfo::kMaxMinutes);
    EXPECT_EQ(loaded.questions, (std::vector<VoteQuestion>{{"Q", {"A"}}}));
}

// A null value must load as an empty vote, with 0 minutes.
TEST(VoteInfo, LoadOfNothingIsAnEmptyVote)
{
    const VoteInfo loaded = VoteInfo::FromVariant(AMFVariant());
    EXPECT_TRUE(loaded.title.empty());
    EXPECT_TRUE(loaded.questions.empty());
    EXPECT_EQ(loaded.expireTime, 0);
}

} // namespace
