/*
 * Matches the invited accounts with the participants present, then collects the participants whose
 * account was not invited.
 */
#include "UserStatusRows.h"

#include "CParticipant.h"
#include "CParticipantManager.h"

#include <limits>

UserStatusRows BuildUserStatusRows(const CParticipantManager& manager)
{
    UserStatusRows rows;
    std::vector<UserStatusRow> absent;
    for (int index = 0; index < manager.GetRelatedUserCount(); ++index) {
        const AMFVariant entry = manager.GetRelatedUser(index);
        uint64_t account = 0;
        const CParticipant* present = nullptr;
        // The range check must come before the cast: 4294967298 would otherwise shrink to 2 and
        // match the participant with account 2.
        if (CParticipantManager::ReadRelatedUserId(entry, account) && account <= std::numeric_limits<uint32_t>::max())
            present = manager.FindUserByBuddyID(static_cast<uint32_t>(account));
        if (present)
            rows.related.push_back({present->GetNickName(), true});
        else
            absent.push_back({QString::fromUtf8(entry["nickname"].AsString()), false});
    }
    // The absent were collected in list order, so the reverse iterators turn Five, Seven into
    // Seven, Five ahead of the present ones.
    rows.related.insert(rows.related.begin(), absent.rbegin(), absent.rend());
    for (const CParticipant* participant : manager.GetUsers()) {
        if (!manager.IsRelatedUser(participant->GetBuddyID()))
            rows.others.push_back(participant->GetNickName());
    }
    return rows;
}
