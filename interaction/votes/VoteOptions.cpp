/*
 * Splits a stored option text into options and builds the answer letters from the positions
 * chosen. A letter stands for an index in the split list, so the two must keep the same order.
 */
#include "VoteOptions.h"

#include "VoteThemeType.h"

std::vector<std::string> VoteOptions::Split(std::string_view solution)
{
    std::vector<std::string> options;
    while (!solution.empty()) {
        const size_t at = solution.find(kSeparator);
        const std::string_view piece = solution.substr(0, at);
        if (!piece.empty())
            options.emplace_back(piece);
        // No separator is left, so that was the last piece. "Yes|~~||~~|No" gives "Yes" and "No".
        if (at == std::string_view::npos)
            break;
        solution.remove_prefix(at + kSeparator.size());
    }
    return options;
}

char VoteOptions::Letter(size_t index)
{
    // Kept within printable ASCII after "Z" so an answer is always one byte per option.
    constexpr size_t kPrintable = '~' - 'A' + 1;
    // The range has 62 letters: index 26 gives "[" and index 62 starts again at "A".
    return static_cast<char>('A' + index % kPrintable);
}

std::string VoteOptions::Answer(int themeType, const std::vector<bool>& chosen)
{
    std::string answer;
    for (size_t index = 0; index < chosen.size(); ++index) {
        if (!chosen[index])
            continue;
        // Choices 0 and 2 give "C" for single choice, where assign replaces, and "AC" for
        // multiple. Other types give an empty answer.
        if (themeType == VoteThemeType::kSingleChoice)
            answer.assign(1, Letter(index));
        else if (themeType == VoteThemeType::kMultipleChoice)
            answer += Letter(index);
    }
    return answer;
}
