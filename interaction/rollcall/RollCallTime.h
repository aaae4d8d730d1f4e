#pragma once
// The reply time the chairman types for a roll call.

#include <QString>

class RollCallTime
{
public:
    // An hour is the longest roll call: the chairman's timer runs for
    // seconds x 1000 ms, which a longer digit string would overflow.
    static constexpr int kMaxSeconds = 3600;

    // Decimal digits only; empty reads as 0. False (seconds untouched) for
    // any other character, a sign or a point included, and above kMaxSeconds.
    static bool Parse(const QString& text, int& seconds);
};
