#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Remaining time of a running vote and the countdown text of the vote page.
class VoteTime {
public:
    static constexpr int kUnlimited = -1;

    // Seconds left of a vote of `elapseMinutes` ("0" = unlimited, kUnlimited)
    // that the server started at `beginVoteTime`, at the meeting clock `now`
    // (both server seconds): a late joiner counts from the server's start,
    // not from its own join. Never below 0.
    static int Remaining(std::string_view elapseMinutes, int64_t beginVoteTime, int64_t now);
    // "%s:%d%s" of the label, the seconds and the minute word.
    static std::string CountdownText(const std::string& label, int seconds, const std::string& minuteWord);
};
