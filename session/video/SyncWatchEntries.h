#pragma once
// The chairman's synchronised-watch list: one {"userID", "videoID"} entry per
// pair he made everybody watch. meetingd hands every item back to its
// publisher, so the list is what stops an echo from being sent again: a pair
// leaves it once, and only the call that took it out sends the deletion.

#include "AMFVariant.h"

#include <vector>

struct SyncWatchEntries
{
    // False when the list held no entry of that pair.
    static bool Remove(std::vector<AMFVariant>& list, const AMFVariant& entry);
    // Records the pair once, without the watched user's details ("userInfo").
    static void Keep(std::vector<AMFVariant>& list, AMFVariant body);
};
