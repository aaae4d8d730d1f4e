/*
 * Builds the user picker's choices in one pass over the manager's participants, copying id and
 * nickname so that a choice keeps no pointer to a participant.
 */
#include "SelectableUsers.h"

#include "CParticipant.h"
#include "CParticipantManager.h"

std::vector<SelectableUser> SelectableUsers(const CParticipantManager& manager, uint32_t localUserId)
{
    std::vector<SelectableUser> users;
    for (const CParticipant* participant : manager.GetUsers()) {
        if (participant->GetMeetBuddyID() == localUserId || participant->GetUserType() == 2)
            continue;
        users.push_back({participant->GetMeetBuddyID(), participant->GetNickName()});
    }
    return users;
}
