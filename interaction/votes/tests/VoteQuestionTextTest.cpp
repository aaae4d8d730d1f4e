// The editor's question text: blocks, line breaks of every kind, and the
// mended ends (last question without a final break, blank lines between).
#include "VoteQuestionText.h"

#include <gtest/gtest.h>

namespace {

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct ParseCase {
    const char* name;
    std::string_view text;
    std::vector<VoteQuestion> expected;
};

// In each block the first line is the question and the rest are its options; an empty line closes
// it. \r\n is one break but \n\r is two: in "Q1\n\rQ2" the \n ends Q1 and the \r ends an empty
// line, so Q2 starts a new question instead of becoming an option.
const ParseCase kCases[] = {
    {"QuestionTwoOptionsFinalBreak", "Lunch?\r\nPizza\r\nSoup\r\n", {{"Lunch?", {"Pizza", "Soup"}}}},
    {"LastQuestionWithoutFinalBreakIsKept", "Lunch?\r\nPizza\r\nSoup", {{"Lunch?", {"Pizza", "Soup"}}}},
    {"TwoQuestionsOneEmptyLine", "Q1\r\nA\r\n\r\nQ2\r\nB\r\n", {{"Q1", {"A"}}, {"Q2", {"B"}}}},
    {"TwoEmptyLinesStoreNoNullQuestion", "Q1\r\nA\r\n\r\n\r\nQ2\r\nB\r\n", {{"Q1", {"A"}}, {"Q2", {"B"}}}},
    {"LeadingAndTrailingEmptyLinesSkipped", "\r\n\r\nQ1\r\n\r\n\r\n", {{"Q1", {}}}},
    {"QuestionWithoutOptionsIsOpen", "Your comment\r\n\r\n", {{"Your comment", {}}}},
    {"LineFeedsOnly", "Q1\nA\nB\n\nQ2\n", {{"Q1", {"A", "B"}}, {"Q2", {}}}},
    {"CarriageReturnsOnly", "Q1\rA\r\rQ2", {{"Q1", {"A"}}, {"Q2", {}}}},
    {"MixedBreaksEachCountOnce", "Q1\r\nA\nB\rC\r\n\nQ2", {{"Q1", {"A", "B", "C"}}, {"Q2", {}}}},
    {"LfCrIsTwoBreaksSoItClosesTheBlock", "Q1\n\rQ2", {{"Q1", {}}, {"Q2", {}}}},
    {"LinesAreTrimmedAndBlankLinesAreEmpty", "  Q1 \t\r\n\tA  \r\n \t \r\nQ2", {{"Q1", {"A"}}, {"Q2", {}}}},
    {"OptionsMayHoldSeparatorCharacters", "Q\r\nA|B\r\nC~D\r\n", {{"Q", {"A|B", "C~D"}}}},
    {"Utf8TextKept", "午饭？\r\n面条\r\n", {{"午饭？", {"面条"}}}},
    {"EmptyText", "", {}},
    {"OnlyBlankLines", "\r\n  \r\n\n\r", {}},
};

class VoteQuestionTextParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(VoteQuestionTextParse, GivesTheQuestionsInOrder)
{
    EXPECT_EQ(VoteQuestionText::Parse(GetParam().text), GetParam().expected);
}

// Names each case after its first field, so a failure shows the case and not an index.
INSTANTIATE_TEST_SUITE_P(Cases, VoteQuestionTextParse, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VoteQuestionText, FormatWritesEachQuestionItsOptionsAndAnEmptyLineWithCrLf)
{
    // Q2 has no options, so its line is followed at once by the empty line: "Q2\r\n\r\n".
    const std::vector<VoteQuestion> questions{{"Q1", {"A", "B"}}, {"Q2", {}}};
    EXPECT_EQ(VoteQuestionText::Format(questions), "Q1\r\nA\r\nB\r\n\r\nQ2\r\n\r\n");
    // Loading and saving an unchanged vote relies on this round trip.
    EXPECT_EQ(VoteQuestionText::Parse(VoteQuestionText::Format(questions)), questions);
}

} // namespace
