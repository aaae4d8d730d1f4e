/*
 * Judges who may send an invoke and brings loosely typed values into fixed kinds.
 * FindInvokeSenderRow comes first; a row it finds goes to IsAllowedInvokeSender together with
 * facts the caller has gathered. The check never reads the row's right itself, so senderHoldsRight
 * must already have been worked out for that very right. The other functions read parameters and
 * build the argument array and the chat record.
 */
#include "RelayedInvokeRules.h"

// The name must match exactly, case included. The pointer leads into the constant table, so it
// stays valid and must not be freed.
const InvokeSenderRow* FindInvokeSenderRow(std::string_view name)
{
    for (const InvokeSenderRow& row : kInvokeSenderRows) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

bool IsAllowedInvokeSender(const InvokeSenderRow& row, const InvokeSenderFacts& facts)
{
    // Id 0 is nobody: meetingd always names the sender of a relayed call.
    if (facts.senderID == 0 || !facts.senderKnown)
        return false;
    switch (row.rule) {
    case InvokeSenderRule::ChairmanOrRight:
        return facts.senderChairman || facts.senderHoldsRight;
    case InvokeSenderRule::KnownWhileCameraControlAllowed:
        return facts.localAllowsCameraControl;
    case InvokeSenderRule::ChairmanOrShareHost:
        return facts.senderChairman || (facts.shareHostID != 0 && facts.shareHostID == facts.senderID);
    case InvokeSenderRule::KickOut:
        // Being chairman does not help with this reason: accounts 7 and 7 pass, 7 and 8 fail, and
        // 0 and 0 fail because 0 means no account.
        if (facts.kickOutReason == kKickedBySecondLogin)
            return facts.localAccount != 0 && facts.senderAccount == facts.localAccount;
        return facts.senderChairman;
    }
    // Reached only by a rule value without a case above, which is refused.
    return false;
}

const AMFVariant& InvokeParameter(const AMFVariant& invoke, unsigned index)
{
    return invoke["invoke"]["parameters"][index];
}

PrizeResult ReadPrizeResult(const AMFVariant& invoke)
{
    const AMFVariant& result = InvokeParameter(invoke, 2);
    PrizeResult prize;
    prize.cancelled = result["isCancel"].AsBool();
    prize.winnerID = result["MeetBuddyID"].AsUInt();
    prize.name = result["Name"].AsString();
    return prize;
}

AMFVariant MediaChangeArguments(const AMFVariant& userID, const AMFVariant& type, const AMFVariant& position,
                                const AMFVariant& justJoined)
{
    AMFVariant arguments = AMFVariant::MakeArray();
    arguments.PushToArray(AMFVariant(userID.AsUInt()));
    arguments.PushToArray(AMFVariant(type.AsString()));
    arguments.PushToArray(AMFVariant(position.AsDouble()));
    arguments.PushToArray(AMFVariant(justJoined.AsBool()));
    return arguments;
}

// The semicolon ends the last hex escape; a hex digit placed directly after it would be read as
// part of that escape.
const std::string_view kSystemBroadcastFormat =
    "cbsize=116;dwmask=3758096399;dweffects=0;yheight=180;yoffset=0;crtestcolor=255;bcharset=1;"
    "bpitchandfamily=2;szfacename=\xCB\xCE\xCC\xE5;";

AMFVariant SystemBroadcastRecord(const std::string& text, uint32_t senderID, const std::string& administrator)
{
    AMFVariant record = AMFVariant::MakeObject();
    record["nickname"] = administrator;
    record["message"] = text;
    record["messageformat"] = std::string(kSystemBroadcastFormat);
    // The same value as ChatCallArray::kPublic, in a record with the keys ReceivedRecord fills.
    record["messagetype"] = 0;
    record["meetbuddyID"] = senderID;
    return record;
}
