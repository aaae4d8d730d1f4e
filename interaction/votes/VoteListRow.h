#pragma once

#include <string>

struct VoteGridRow;

// The record a row of the vote list owns. UTF-8.
struct VoteListRow {
    static constexpr int kStatusCreated = 1;
    static constexpr int kStatusRunning = 2;
    static constexpr int kStatusEnded = 3;

    std::string voteIdText;
    int status = 0;
    std::string timeLimitText; // the expiretime text followed by the minute word
    std::string resultShown;

    static VoteListRow FromGrid(const VoteGridRow& row, const std::string& minuteWord);
    // The leading decimal number of the vote id text.
    int VoteId() const;
    // The leading decimal number of the time-limit text (0 for an unlimited vote).
    int Minutes() const;
};
