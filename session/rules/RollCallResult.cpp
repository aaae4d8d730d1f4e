/*
 * Filters the participants into result rows, keeping their order.
 */
#include "RollCallResult.h"

std::vector<RollCallRow> RollCallResult::Rows(const std::vector<RollCallParticipant>& participants, int productType)
{
    std::vector<RollCallRow> rows;
    for (const RollCallParticipant& participant : participants) {
        if (participant.cameraRow)
            continue;
        // For other product types the user type is ignored and each row that is not a camera
        // stays.
        if (productType == 1 && participant.userType != 2)
            continue;
        rows.push_back(RollCallRow{participant.nickname, participant.local || participant.answered,
                                   participant.related});
    }
    return rows;
}
