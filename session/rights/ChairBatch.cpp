/*
 * Turns request data into plain bus records and decides what a change of chair entails; nothing is
 * sent from here, so the caller has to carry out the result.
 */
#include "ChairBatch.h"

#include "BusSenderRules.h"
#include "CMeetingApp.h"
#include "CParticipant.h"

BusRecordSpec RequestRecord(const std::string& name, uint32_t userId, const AMFVariant& body)
{
    BusRecordSpec spec;
    spec.name = name;
    spec.toID = kToEverybodyKept;
    spec.associatedUserID = userId;
    spec.body = body;
    spec.id = RequestItemId(name, userId);
    return spec;
}

AMFVariant RequestBody(bool withStatus, bool force, const AMFVariant& userInfo)
{
    AMFVariant body = AMFVariant::MakeObject();
    if (withStatus)
        body["status"] = 1;
    body["force"] = force;
    body["userInfo"] = userInfo;
    return body;
}

HandOverPlan PlanHandOver(const HandOverInput& in)
{
    HandOverPlan plan;
    plan.userId = in.userId;
    plan.userInfo = in.userInfo;
    plan.endSyncVideo = in.syncVideoMode && !in.syncVideoAuto;
    const bool nobodyHolds = in.controlHolder == 0;
    // Free control goes to him unless his status is already 1, but held control moves only if he
    // waits: holder 3 with status 2 gives takeControlFrom 3, with status 0 nothing changes.
    if ((nobodyHolds && in.controlStatus != 1) || (!nobodyHolds && in.controlStatus == 2)) {
        plan.takeControlFrom = in.controlHolder;
        plan.grantControl = true;
    }
    plan.grantFloor = in.floorStatus == 2;
    return plan;
}

AMFVariant UserSummary(const CParticipant& user)
{
    const UserInfo info = user.ToUserInfo();
    return CMeetingApp::MakeUserInfo(&info);
}
