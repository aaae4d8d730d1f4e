#pragma once

#include <string>
#include <string_view>
#include <vector>

// Answer options of a ballot question and the letters answers are recorded by.
class VoteOptions {
public:
    // The stored options arrive joined by this separator.
    static constexpr std::string_view kSeparator = "|~~|";

    // Splits m_ThemeSolution at the whole separator only (empty pieces
    // skipped), so an option holding "|" or "~" stays one option and the
    // letters after it keep pointing at the options the voter saw.
    static std::vector<std::string> Split(std::string_view solution);
    // "A" for option 0, "B" for option 1, ...; past "Z" the letters go on in
    // code order, as the results page reads them back.
    static char Letter(size_t index);
    // The answer of a choice page: single choice (type 0) the letter of the
    // chosen option (the last one when several are set), multiple choice
    // (type 1) the letters of every ticked option in option order.
    static std::string Answer(int themeType, const std::vector<bool>& chosen);
};
