#pragma once

#include <string>

class AMFVariant;

// What a wizard page reports when it is left. UTF-8.
struct BallotAnswer {
    int themeId = 0;
    int themeType = 0;
    std::string selectAnswer; // the chosen letters, choice questions only
    std::string openAnswer;   // the typed text, open questions only

    // The record "CommitVote" carries per question. The type's key ends in a
    // blank: the results side reads it under that very name.
    static constexpr char kThemeTypeKey[] = "m_ThemeType ";
    AMFVariant ToVariant() const;
};
