/*
 * Packs the voter, the vote and the collected answers into the single object that is sent.
 */
#include "BallotResult.h"

AMFVariant BallotResult::ToVariant() const
{
    AMFVariant result = AMFVariant::MakeObject();
    result["m_MeetingID"] = meetingId;
    result["m_MeetBuddyID"] = meetBuddyId;
    result["m_NickName"] = nickName;
    result["m_VoteID"] = voteId;
    result["m_NewResult"] = answers;
    return result;
}
