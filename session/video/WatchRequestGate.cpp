/*
 * Maps the facts of one request to the first rule that applies, so an earlier refusal also covers
 * a stop. With 4 of 4 windows open, a new watch gets the alert.
 */
#include "WatchRequestGate.h"

WatchRequestGate::Outcome WatchRequestGate::Decide(const WatchRequestFacts& f)
{
    if (f.syncVideoMode && !f.localIsChairman && f.productType == 0)
        return Outcome::AlertSyncMode;
    if (f.localIsAudit)
        return Outcome::Ignore;
    if (f.productType == 1 && !f.localIsChairman
        && (f.followVideo || f.cameraSyncWatched || f.participantIsLive))
        return Outcome::Ignore;
    if (f.action == 2)
        return Outcome::UnWatch;
    // The limit holds for opening only; stopping always goes through above.
    if (f.openVideos < f.maxOpenVideos)
        return Outcome::Watch;
    return Outcome::AlertTooMany;
}
