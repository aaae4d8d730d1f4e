#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AMFVariant;

// One question of a running vote, as "GetInfoByVoteIDObj" gives it. UTF-8.
struct BallotTheme {
    std::string name;     // m_ThemeName
    int id = 0;           // m_ThemeID
    std::string solution; // m_ThemeSolution, options joined by "|~~|"
    int type = 0;         // m_ThemeType: 0 single, 1 multiple choice, 2 open answer
    int ballotType = 0;   // the vote's m_BallotType: 1 = every question must be answered
};

// The "GetInfoByVoteIDObj" result, read once at the edge. Every number is read
// through its text form (a number and a numeric text read alike); anything
// that is not a map reads as a vote without questions, and an entry of the
// question list that is not a map (a null the stored layout allows) is skipped.
struct BallotInfo {
    std::vector<BallotTheme> themes;
    std::string name;
    std::string ballotType; // text, copied into each theme
    std::string ballotId;   // text, the sheet's vote id
    std::string elapseTime; // minutes as text, "0" = unlimited
    int64_t beginVoteTime = 0;

    // A vote holds at most this many questions; more are dropped, so a hostile
    // reply cannot make the client build thousands of pages.
    static constexpr size_t kMaxThemes = 200;

    static BallotInfo Read(const AMFVariant& info);
};
