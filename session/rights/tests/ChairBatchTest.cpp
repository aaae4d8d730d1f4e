#include "ChairBatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Ids(const std::vector<BusRecordSpec>& specs)
{
    std::vector<std::string> ids;
    for (const BusRecordSpec& spec : specs)
        ids.push_back(spec.id);
    return ids;
}

TEST(ChairBatchTest, HandOverGrantsTheNewChairmansWaitingRequestsInOneBatch)
{
    struct Case
    {
        const char* what;
        int control;
        int floor;
        uint32_t holder;
        bool sync;
        bool syncAuto;
        std::vector<std::string> deletesFirst;
        std::vector<std::string> batch;
        bool dropOldest;
    };
    const Case cases[] = {
        {"nobody holds control", 0, 0, 0, false, false, {}, {"ChairmanChange", "RequestControl7"}, false},
        {"he holds control already", 1, 0, 7, false, false, {}, {"ChairmanChange"}, false},
        {"another holds it, he waits", 2, 0, 3, false, false, {"RequestControl3"}, {"ChairmanChange", "RequestControl7"}, false},
        {"another holds it, he never asked", 0, 0, 3, false, false, {}, {"ChairmanChange"}, false},
        {"his floor request waits", 1, 2, 7, false, false, {}, {"ChairmanChange", "RequestSpeak7"}, true},
        {"he speaks already", 1, 1, 7, false, false, {}, {"ChairmanChange"}, false},
        {"manual synchronised video ends", 1, 0, 7, true, false, {"SyncVideoMode"}, {"ChairmanChange"}, false},
        {"automatic synchronised video stays", 1, 0, 7, true, true, {}, {"ChairmanChange"}, false},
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
        EXPECT_EQ(Ids(plan.deletesFirst), c.deletesFirst) << c.what;
        EXPECT_EQ(Ids(plan.batch), c.batch) << c.what;
        EXPECT_EQ(plan.dropOldestSpeaker, c.dropOldest) << c.what;
    }
}

TEST(ChairBatchTest, RecordsCarryTheFieldsTheReceiversRead)
{
    HandOverInput input;
    input.userId = 7;
    input.userInfo = AMFVariant::MakeObject();
    input.floorStatus = 2;
    const HandOverPlan plan = PlanHandOver(input);
    ASSERT_EQ(plan.batch.size(), 3u);
    EXPECT_EQ(plan.batch[0].toID, 0xFFFFFFFFu);
    EXPECT_EQ(plan.batch[0].associatedUserID, 7u);
    EXPECT_EQ(plan.batch[1].body["status"].AsInt(), 1);
    EXPECT_TRUE(plan.batch[1].body["force"].AsBool());
    EXPECT_FALSE(plan.batch[2].body.HasKey("status"));
    EXPECT_TRUE(plan.batch[2].body["force"].AsBool());

    EXPECT_EQ(Ids(ChairmanModeBatch(0, 2)), (std::vector<std::string>{"ChairmanMode", "LayoutMode"}));
    EXPECT_EQ(ChairmanModeBatch(0, 2)[1].body.AsInt(), 2);
    EXPECT_EQ(ChairmanModeBatch(0, 2)[1].associatedMsgID, "ChairmanMode");
    EXPECT_EQ(Ids(ChairmanModeBatch(1, 2)), (std::vector<std::string>{"ChairmanMode"})) << "product type 1: no layout";
    EXPECT_EQ(ChairmanModeDelete().associatedMsgID, "ChairmanChange");
    EXPECT_EQ(LockRoomRecord(true).associatedMsgID, "ChairmanChange");
}

} // namespace
