/*
 * Decides from the must-answer value, the theme type and the two answer texts whether a page may
 * be left, and if not, which demand is unmet.
 */
#include "VoteAnswerCheck.h"

#include "VoteThemeType.h"

VoteAnswerCheck::Result VoteAnswerCheck::Check(int mustAnswer, int themeType, const std::string& selectAnswer,
    const std::string& openAnswer)
{
    if (mustAnswer != 1)
        return Result::Accepted;
    // Only the text belonging to the theme type is examined, so an open page passes with an empty
    // selectAnswer.
    switch (themeType) {
    case VoteThemeType::kSingleChoice:
    case VoteThemeType::kMultipleChoice:
        return selectAnswer.empty() ? Result::MustChoose : Result::Accepted;
    case VoteThemeType::kOpenAnswer:
        // A text of blanks only says nothing.
        return openAnswer.find_first_not_of(" \t\r\n") == std::string::npos ? Result::MustAnswer : Result::Accepted;
    default:
        return Result::Accepted;
    }
}
