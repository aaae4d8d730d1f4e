/*
 * Turns a candidate into the result payload; an abandoned draw omits id and name, so a reader must
 * check isCancel first.
 */
#include "PrizeCandidate.h"

AMFVariant PrizeCandidate::ToVariant() const
{
    AMFVariant payload = AMFVariant::MakeObject();
    if (!isCancel) {
        payload["MeetBuddyID"] = AMFVariant(MeetBuddyID);
        payload["Name"] = AMFVariant(Name);
    }
    payload["isCancel"] = AMFVariant(isCancel);
    return payload;
}

PrizeCandidate PrizeCandidate::Abandoned()
{
    PrizeCandidate abandoned;
    abandoned.isCancel = true;
    return abandoned;
}
