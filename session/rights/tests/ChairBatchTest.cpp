/*
 * Checks the hand-over plan and the request records as plain values, with no bus and no
 * participant table. The plan test runs a table of starting states through PlanHandOver and
 * compares every field of the result. The record test builds items through RequestBody and
 * RequestRecord and reads back the fields a receiver depends on.
 */
#include "ChairBatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ChairBatchTest, HandOverGrantsTheNewChairmansWaitingRequests)
{
    struct Case
    {
        const char* what;
        int control;
        int floor;
        uint32_t holder;
        bool sync;
        bool syncAuto;
        bool endSyncVideo;
        uint32_t takeControlFrom;
        bool grantControl;
        bool grantFloor;
    };
    // The new chairman is 7, so holder 7 means he has control himself and holder 3 someone else.
    // In the third row status 2 against holder 3 takes control from 3 and grants it; in the
    // fourth, status 0 leaves it with 3.
    const Case cases[] = {
        {"nobody holds control", 0, 0, 0, false, false, false, 0, true, false},
        {"he holds control already", 1, 0, 7, false, false, false, 0, false, false},
        {"another holds it, he waits", 2, 0, 3, false, false, false, 3, true, false},
        {"another holds it, he never asked", 0, 0, 3, false, false, false, 0, false, false},
        {"his floor request waits", 1, 2, 7, false, false, false, 0, false, true},
        {"he speaks already", 1, 1, 7, false, false, false, 0, false, false},
        {"manual synchronised video ends", 1, 0, 7, true, false, true, 0, false, false},
        {"automatic synchronised video stays", 1, 0, 7, true, true, false, 0, false, false},
    };
    for (const Case& c : cases) {
        HandOverInput input;
        input.userId = 7;
        input.userInfo = AMFVariant::MakeObject();
        input.userInfo["m_MeetBuddyID"] = 7;
        input.controlStatus = c.control;
        input.floorStatus = c.floor;
        input.controlHolder = c.holder;
        input.syncVideoMode = c.sync;
        input.syncVideoAuto = c.syncAuto;
        const HandOverPlan plan = PlanHandOver(input);
        EXPECT_EQ(plan.userId, 7u) << c.what;
        EXPECT_EQ(plan.userInfo["m_MeetBuddyID"].AsInt(), 7) << c.what;
        EXPECT_EQ(plan.endSyncVideo, c.endSyncVideo) << c.what;
        EXPECT_EQ(plan.takeControlFrom, c.takeControlFrom) << c.what;
        EXPECT_EQ(plan.grantControl, c.grantControl) << c.what;
        EXPECT_EQ(plan.grantFloor, c.grantFloor) << c.what;
    }
}

TEST(ChairBatchTest, RequestRecordsCarryTheFieldsTheReceiversRead)
{
    const BusRecordSpec control = RequestRecord("RequestControl", 7, RequestBody(true, true, AMFVariant::MakeObject()));
    EXPECT_EQ(control.toID, 0xFFFFFFFFu);
    EXPECT_EQ(control.associatedUserID, 7u);
    // The id joins name and participant, so requests by two participants stay separate items.
    EXPECT_EQ(control.id, "RequestControl7");
    EXPECT_EQ(control.body["status"].AsInt(), 1);
    EXPECT_TRUE(control.body["force"].AsBool());
    // A floor request has no status, so the key must be absent rather than 0.
    const BusRecordSpec floor = RequestRecord("RequestSpeak", 7, RequestBody(false, true, AMFVariant::MakeObject()));
    EXPECT_FALSE(floor.body.HasKey("status"));
    EXPECT_TRUE(floor.body["force"].AsBool());
}

} // namespace
