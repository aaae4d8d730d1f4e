/*
 * Matches entries by user and video id alone, so keeping a pair again replaces its old entry and
 * moves it to the end of the list.
 */
#include "SyncWatchEntries.h"

#include <utility>

bool SyncWatchEntries::Remove(std::vector<AMFVariant>& list, const AMFVariant& entry)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)["userID"] == entry["userID"] && (*it)["videoID"] == entry["videoID"]) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

void SyncWatchEntries::Keep(std::vector<AMFVariant>& list, AMFVariant body)
{
    body.RemoveKey("userInfo");
    Remove(list, body);
    list.push_back(std::move(body));
}
