/*
 * Turns a vote's minutes, its start second and the current second into the seconds left, and joins
 * that count to its label.
 */
#include "VoteTime.h"

#include "VoteNumber.h"

#include <algorithm>

int VoteTime::Remaining(std::string_view elapseMinutes, int64_t beginVoteTime, int64_t now)
{
    const int minutes = VoteNumber::Leading(elapseMinutes);
    if (minutes <= 0)
        return kUnlimited;
    // Clamp both times first: a time far off must not overflow the difference.
    constexpr int64_t kFar = int64_t(1) << 40;
    const int64_t left = int64_t(minutes) * 60 + std::clamp(beginVoteTime, -kFar, kFar) - std::clamp(now, -kFar, kFar);
    // The upper bound matters when the clock lags: 2 minutes begun at 1000 and read at 990 give
    // 130, cut to 120.
    return static_cast<int>(std::clamp<int64_t>(left, 0, int64_t(minutes) * 60));
}

std::string VoteTime::CountdownText(const std::string& label, int seconds, const std::string& minuteWord)
{
    return label + ':' + std::to_string(seconds) + minuteWord;
}
