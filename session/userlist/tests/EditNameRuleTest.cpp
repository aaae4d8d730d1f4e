/*
 * Checks EditNameRule::Judge with a table of typed texts against one fixed set of participants,
 * then with two smaller sets for a stale local name and for empty names. The table's cases are
 * judged for kLocal, whose current name is "Test".
 */
#include "EditNameRule.h"

#include <gtest/gtest.h>

namespace {

using Outcome = EditNameRule::Outcome;

constexpr uint32_t kLocal = 10;

const std::vector<EditNameRule::Participant> kPeople = {
    {kLocal, QStringLiteral("Test")},
    {11, QStringLiteral("Bea")},
    {12, QStringLiteral("Carl Lee")},
};

struct JudgeCase
{
    const char* what;
    const char* typed;
    Outcome outcome;
    const char* name;
};

// The expected name is the cleaned and trimmed text. In the control character case, the blank
// after \x7f also ends the hex escape, which would otherwise swallow a following hex digit.
const JudgeCase kJudgeCases[] = {
    {"restoring the current name cancels", "Test", Outcome::Cancel, "Test"},
    {"blanks around the current name still cancel", "  Test\t", Outcome::Cancel, "Test"},
    {"letter case makes a new name", "test", Outcome::Accept, "test"},
    {"blanks before and after are dropped", "  Tester  ", Outcome::Accept, "Tester"},
    {"another's name clashes", "Bea", Outcome::Clash, "Bea"},
    {"another's name with blanks clashes", " Carl Lee ", Outcome::Clash, "Carl Lee"},
    {"another's name in other letter case is free", "BEA", Outcome::Accept, "BEA"},
    {"all blanks become the empty name", "   ", Outcome::Accept, ""},
    {"a bar stays in the name", "Test|1", Outcome::Accept, "Test|1"},
    {"a line break cannot hide a clash", "Be\na", Outcome::Clash, "Bea"},
    {"direction marks cannot hide a clash", "\u202EBea\u202C", Outcome::Clash, "Bea"},
    {"control characters go", "Te\x01st\x7f 2", Outcome::Accept, "Test 2"},
    {"letters of any script stay", "测试 Ünal", Outcome::Accept, "测试 Ünal"},
};

TEST(EditNameRuleTest, JudgesTheConfirmedName)
{
    for (const JudgeCase& c : kJudgeCases) {
        const EditNameRule::Decision decision =
            EditNameRule::Judge(QString::fromUtf8(c.typed), QStringLiteral("Test"), kLocal, kPeople);
        EXPECT_EQ(decision.outcome, c.outcome) << c.what;
        // Judge returns the name with each outcome, so it is compared for Cancel and Clash too.
        EXPECT_EQ(decision.name, QString::fromUtf8(c.name)) << c.what;
    }
}

TEST(EditNameRuleTest, TheLocalParticipantNeverClashesWithHimself)
{
    // The table may still hold the name the local participant had before.
    const std::vector<EditNameRule::Participant> people = {{kLocal, QStringLiteral("Old")}, {11, QStringLiteral("Bea")}};
    // "Old" differs from the current name "New" and is held by id 10 alone, which Judge skips as
    // the local participant, so it is accepted.
    EXPECT_EQ(EditNameRule::Judge(QStringLiteral("Old"), QStringLiteral("New"), kLocal, people).outcome, Outcome::Accept);
    // An empty name clashes only with another participant's empty name.
    EXPECT_EQ(EditNameRule::Judge(QString(), QStringLiteral("Test"), kLocal, people).outcome, Outcome::Accept);
    const std::vector<EditNameRule::Participant> nameless = {{kLocal, QStringLiteral("Test")}, {11, QString()}};
    // The blank is trimmed to an empty name, which differs from "Test" and equals the null QString
    // of participant 11, since QString's comparison treats null and empty alike.
    EXPECT_EQ(EditNameRule::Judge(QStringLiteral(" "), QStringLiteral("Test"), kLocal, nameless).outcome, Outcome::Clash);
}

} // namespace
