#pragma once
// One candidate of a prize draw, and the result the host sends to everybody
// as "ClientFunc_GetPrize": {MeetBuddyID, Name, isCancel}.

#include "AMFVariant.h"

#include <cstdint>
#include <string>

struct PrizeCandidate
{
    uint32_t MeetBuddyID = 0; // 0 for a name typed by hand
    std::string Name;         // UTF-8, as shown
    bool isCancel = false;

    bool operator==(const PrizeCandidate&) const = default;

    // The payload of "ClientFunc_GetPrize": an abandoned draw carries only isCancel.
    AMFVariant ToVariant() const;
    static PrizeCandidate Abandoned();
};
