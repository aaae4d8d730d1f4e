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
    if (in.syncVideoMode && !in.syncVideoAuto)
        plan.deletesFirst.push_back({"SyncVideoMode", kToEverybodyKept, 0, AMFVariant(0), "SyncVideoMode", "ChairmanChange"});

    BusRecordSpec chair;
    chair.name = "ChairmanChange";
    chair.toID = kToEverybodyKept;
    chair.associatedUserID = in.userId;
    chair.body = in.userInfo;
    chair.id = "ChairmanChange";
    plan.batch.push_back(chair);

    const bool nobodyHolds = in.controlHolder == 0;
    if ((nobodyHolds && in.controlStatus != 1) || (!nobodyHolds && in.controlStatus == 2)) {
        if (!nobodyHolds)
            plan.deletesFirst.push_back(RequestRecord("RequestControl", in.controlHolder, AMFVariant(0)));
        plan.batch.push_back(RequestRecord("RequestControl", in.userId, RequestBody(true, true, in.userInfo)));
    }
    if (in.floorStatus == 2) {
        plan.dropOldestSpeaker = true;
        plan.batch.push_back(RequestRecord("RequestSpeak", in.userId, RequestBody(false, true, in.userInfo)));
    }
    return plan;
}

std::vector<BusRecordSpec> ChairmanModeBatch(int productType, int layoutMode)
{
    std::vector<BusRecordSpec> batch;
    batch.push_back({"ChairmanMode", 0, 0, AMFVariant(true), "ChairmanMode", "ChairmanChange"});
    if (productType == 0)
        batch.push_back({"LayoutMode", 0, 0, AMFVariant(layoutMode), "LayoutMode", "ChairmanMode"});
    return batch;
}

BusRecordSpec ChairmanModeDelete()
{
    return {"ChairmanMode", 0, 0, AMFVariant(false), "ChairmanMode", "ChairmanChange"};
}

BusRecordSpec LockRoomRecord(bool)
{
    return {"LockRoom", 0, 0, AMFVariant(0), "LockRoom", "ChairmanChange"};
}

AMFVariant UserSummary(const CParticipant& user)
{
    const UserInfo info = user.ToUserInfo();
    return CMeetingApp::MakeUserInfo(&info);
}
