#pragma once
// The bus records the chair's operations send, as plain data: the window
// turns each into a record of the application's bus (sender and the rest).

#include "AMFVariant.h"

#include <cstdint>
#include <string>
#include <vector>

struct BusRecordSpec
{
    std::string name;
    uint32_t toID = 0;
    uint32_t associatedUserID = 0;
    AMFVariant body;
    std::string id;
    std::string associatedMsgID;
};

inline constexpr uint32_t kToEverybodyKept = 0xFFFFFFFF;

// What handing the chair to a participant sends, in order: the deletes that
// go as separate calls first, then one batch.
struct HandOverPlan
{
    std::vector<BusRecordSpec> deletesFirst;
    // The oldest speaker is dropped before the floor is granted.
    bool dropOldestSpeaker = false;
    std::vector<BusRecordSpec> batch;
};

struct HandOverInput
{
    uint32_t userId = 0;
    AMFVariant userInfo;
    int controlStatus = 0;
    int floorStatus = 0;
    uint32_t controlHolder = 0;
    bool syncVideoMode = false;
    bool syncVideoAuto = false;
};

HandOverPlan PlanHandOver(const HandOverInput& input);

// Chairman control on: "ChairmanMode", and in a meeting of product type 0
// "LayoutMode" with the current layout. Off: the delete of "ChairmanMode".
std::vector<BusRecordSpec> ChairmanModeBatch(int productType, int layoutMode);
BusRecordSpec ChairmanModeDelete();
BusRecordSpec LockRoomRecord(bool locked);
// The request item of a participant (published body or a delete's body).
BusRecordSpec RequestRecord(const std::string& name, uint32_t userId, const AMFVariant& body);
AMFVariant RequestBody(bool withStatus, bool force, const AMFVariant& userInfo);

class CParticipant;
// The participant's `UserInfo` map as bus bodies carry it.
AMFVariant UserSummary(const CParticipant& user);
