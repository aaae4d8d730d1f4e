// The records of answering a vote: the "GetInfoByVoteIDObj" reply read once,
// the answer a page reports and the "CommitVote" parameter.
#include "AMFVariant.h"
#include "BallotAnswer.h"
#include "BallotInfo.h"
#include "BallotResult.h"

#include <gtest/gtest.h>

namespace {

// Builds one question entry of the reply. The id and type are variants, so a test can pass them as
// a double, an integer or a text.
AMFVariant Theme(const AMFVariant& id, const char* name, const char* solution, const AMFVariant& type)
{
    AMFVariant theme = AMFVariant::MakeObject();
    theme["m_ThemeID"] = id;
    theme["m_ThemeName"] = name;
    theme["m_ThemeSolution"] = solution;
    theme["m_ThemeType"] = type;
    return theme;
}

// The three questions give their ids as 4.0, "5" and 6 and their types as 0.0, "1" and 2, and must
// come out as plain integers in list order. The vote's own type stands once in the reply and is
// copied into each question, because a page is given only its question.
TEST(BallotInfo, ReadsThemesInOrderWithTheVotesTypeCopiedIn)
{
    AMFVariant reply = AMFVariant::MakeObject();
    AMFVariant themes = AMFVariant::MakeArray();
    themes.PushToArray(Theme(4.0, "Where?", "Pizza|~~|Noodles", 0.0));
    themes.PushToArray(Theme("5", "Which days?", "Mon|~~|Tue|~~|Fri", "1"));
    themes.PushToArray(Theme(6, "Anything else?", "", 2));
    reply["m_BallotThemeList"] = themes;
    reply["m_BallotName"] = "Lunch";
    reply["m_BallotType"] = "1";
    // AMF0 carries numbers as doubles; the id must still read as "12" with no decimals, since it
    // is kept as a text.
    reply["m_BallotID"] = 12.0;
    reply["m_ElapseTime"] = "5";
    reply["beginvotetime"] = "1700000000";

    const BallotInfo info = BallotInfo::Read(reply);
    ASSERT_EQ(info.themes.size(), 3u);
    EXPECT_EQ(info.ballotId, "12");
    EXPECT_EQ(info.elapseTime, "5");
    EXPECT_EQ(info.beginVoteTime, 1700000000);
    const struct {
        int id;
        const char* name;
        int type;
    } expected[] = {{4, "Where?", 0}, {5, "Which days?", 1}, {6, "Anything else?", 2}};
    for (size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(info.themes[index].id, expected[index].id);
        EXPECT_EQ(info.themes[index].name, expected[index].name);
        EXPECT_EQ(info.themes[index].type, expected[index].type);
        EXPECT_EQ(info.themes[index].ballotType, 1) << "the vote's must-answer reaches every page";
    }
}

TEST(BallotInfo, NullEntriesOfTheQuestionListAreNoQuestions)
{
    // The stored layout lets an empty line of the editor be a null entry
    // between questions; a page for it would have no text and no option.
    AMFVariant reply = AMFVariant::MakeObject();
    AMFVariant themes = AMFVariant::MakeArray();
    themes.PushToArray(AMFVariant());
    themes.PushToArray(Theme(4, "Where?", "Pizza|~~|Noodles", 0));
    themes.PushToArray(AMFVariant());
    // A bare number is no question either. Of the six entries two remain, and they keep their
    // order.
    themes.PushToArray(AMFVariant(3));
    themes.PushToArray(Theme(5, "Anything else?", "", 2));
    themes.PushToArray(AMFVariant());
    reply["m_BallotThemeList"] = themes;

    const BallotInfo info = BallotInfo::Read(reply);
    ASSERT_EQ(info.themes.size(), 2u);
    EXPECT_EQ(info.themes[0].name, "Where?");
    EXPECT_EQ(info.themes[1].name, "Anything else?");
}

// Replies of the wrong shape must give a usable, possibly empty ballot. Each case states how many
// questions survive.
TEST(BallotInfo, HostileRepliesReadAsFewOrNoQuestions)
{
    const struct {
        const char* name;
        AMFVariant reply;
        size_t themes;
    } cases[] = {
        {"a bare number", AMFVariant(7), 0},
        {"a theme list that is a text", [] {
             AMFVariant reply = AMFVariant::MakeObject();
             reply["m_BallotThemeList"] = "m_ThemeName";
             return reply;
         }(), 0},
        {"more questions than a vote holds", [] {
             // A list over the limit is cut to kMaxThemes and not refused, so the 5000 entries
             // give exactly that many questions.
             AMFVariant reply = AMFVariant::MakeObject();
             AMFVariant themes = AMFVariant::MakeArray();
             for (int index = 0; index < 5000; ++index)
                 themes.PushToArray(Theme(index, "q", "a", 0));
             reply["m_BallotThemeList"] = themes;
             // A negative start time must not reach the countdown. The check for at least 0 below
             // runs on all cases, including those without this key.
             reply["beginvotetime"] = "-40";
             return reply;
         }(), BallotInfo::kMaxThemes},
    };
    for (const auto& c : cases) {
        const BallotInfo info = BallotInfo::Read(c.reply);
        EXPECT_EQ(info.themes.size(), c.themes) << c.name;
        EXPECT_GE(info.beginVoteTime, 0) << c.name;
    }
}

// The blank at the end of "m_ThemeType " is part of the key. Trimming it would send the type under
// another key, so the test checks both that the one exists and that the other doesn't.
TEST(BallotAnswer, CarriesTheTypeUnderItsKeyWithTheTrailingBlank)
{
    // The values are the question's id, its kind, the chosen option letters and the open text, in
    // that order.
    const AMFVariant answer = BallotAnswer{7, 1, "AC", ""}.ToVariant();
    EXPECT_TRUE(answer.HasKey("m_ThemeType "));
    EXPECT_FALSE(answer.HasKey("m_ThemeType"));
    EXPECT_EQ(answer["m_ThemeType "].AsInt(), 1);
    EXPECT_EQ(answer["m_ThemeID"].AsInt(), 7);
    EXPECT_EQ(answer["m_SelectAnswer"].AsString(), "AC");
    EXPECT_EQ(answer["m_OpenAnswer"].AsString(), "");
    // These two keys must be present although the answer is built without a name or solution;
    // their values are not checked.
    EXPECT_TRUE(answer.HasKey("m_ThemeSolution"));
    EXPECT_TRUE(answer.HasKey("m_ThemeName"));
}

// The record names the meeting, the voter and the vote once, and holds the answers as a list. A
// choice answer fills only the letters and an open answer only the text, so checking one field of
// each shows that the two were not swapped.
TEST(BallotResult, NamesTheVoterAndKeepsTheAnswersInPageOrder)
{
    BallotResult result;
    result.meetingId = "1001";
    result.meetBuddyId = 42;
    result.nickName = "Bea";
    result.voteId = "12";
    // An answer is turned into its record before it is pushed; the list holds variants, not
    // BallotAnswer values.
    result.answers.PushToArray(BallotAnswer{1, 0, "B", ""}.ToVariant());
    result.answers.PushToArray(BallotAnswer{2, 2, "", "soon"}.ToVariant());
    const AMFVariant sent = result.ToVariant();
    EXPECT_EQ(sent["m_MeetingID"].AsString(), "1001");
    EXPECT_EQ(sent["m_MeetBuddyID"].AsUInt(), 42u);
    EXPECT_EQ(sent["m_NickName"].AsString(), "Bea");
    EXPECT_EQ(sent["m_VoteID"].AsString(), "12");
    ASSERT_EQ(sent["m_NewResult"].MapSize(), 2u);
    // A literal 0 is also a null pointer constant, which a text key could be made from; the suffix
    // makes it plainly an index.
    EXPECT_EQ(sent["m_NewResult"][0u]["m_SelectAnswer"].AsString(), "B");
    EXPECT_EQ(sent["m_NewResult"][1u]["m_OpenAnswer"].AsString(), "soon");
}

} // namespace
