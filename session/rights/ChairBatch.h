#pragma once
// The bus records the meeting sends, as plain data (the door turns each into
// a record of the application's bus, sender and the rest), and what handing
// the chair over decides. Which items those are is the door's business.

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

// What handing the chair to a participant does; the door sends it
// (ServerDoor::ClearForChairHandOver, then ServerDoor::HandOverChair).
struct HandOverPlan
{
    uint32_t userId = 0;
    AMFVariant userInfo;
    // The chairman's manual synchronised video ends with his chair.
    bool endSyncVideo = false;
    // Control is taken from its holder first (0: nobody loses it).
    uint32_t takeControlFrom = 0;
    // The new chairman's control and floor requests are granted with the
    // chair; the oldest speaker is dropped before the floor is granted.
    bool grantControl = false;
    bool grantFloor = false;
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

// The request item of a participant (published body or a delete's body).
BusRecordSpec RequestRecord(const std::string& name, uint32_t userId, const AMFVariant& body);
AMFVariant RequestBody(bool withStatus, bool force, const AMFVariant& userInfo);

class CParticipant;
// The participant's `UserInfo` map as bus bodies carry it.
AMFVariant UserSummary(const CParticipant& user);
