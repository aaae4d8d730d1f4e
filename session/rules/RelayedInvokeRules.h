#pragma once
// Who may send the invokes that act on this participant, and how their
// parameters are read. meetingd fills in parameters[1] with the sender's
// meeting user id, so the id is the server's word; what the sender may do is
// judged here from the local roster. A refused invoke does nothing.

#include "AMFVariant.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class InvokeSenderRule {
    // The roster's chairman, or a participant holding the row's right.
    ChairmanOrRight,
    // Any participant in the roster, while the local participant lets
    // others steer its camera.
    KnownWhileCameraControlAllowed,
    // The roster's chairman or the participant whose application share is
    // the current one.
    ChairmanOrShareHost,
    // Reason 2 (the same account joined again) only from a connection of
    // the local account; every other reason only from the chairman.
    KickOut,
};

struct InvokeSenderRow
{
    std::string_view name;
    InvokeSenderRule rule;
    // The right of ChairmanOrRight rows.
    std::string_view right;
};

// Invokes not listed here are taken from any sender.
inline constexpr std::array<InvokeSenderRow, 14> kInvokeSenderRows = {{
    {"ClientFunc_SystemBroadCast", InvokeSenderRule::ChairmanOrRight, "AllowBroadCast"},
    {"ClientFunc_StartPrize", InvokeSenderRule::ChairmanOrRight, "AllowOperatePrize"},
    {"ClientFunc_GetPrize", InvokeSenderRule::ChairmanOrRight, "AllowOperatePrize"},
    {"ClientFunc_MeetingSyncCycle", InvokeSenderRule::ChairmanOrRight, "AllowRotation"},
    {"ClientFunc_ClearQA", InvokeSenderRule::ChairmanOrRight, "AllowOperateQuestion"},
    {"ClientFunc_PublishProblem", InvokeSenderRule::ChairmanOrRight, "AllowOperateQuestion"},
    {"ClientFunc_AssignUser", InvokeSenderRule::ChairmanOrRight, "AllowOperateQuestion"},
    {"ClientFunc_VoiceResponse", InvokeSenderRule::ChairmanOrRight, "AllowOperateQuestion"},
    {"ClientFunc_AnswerNewQuestion", InvokeSenderRule::ChairmanOrRight, "AllowAnswer"},
    {"ClientFunc_DeleteVoteInfo", InvokeSenderRule::ChairmanOrRight, "AllowOperateVote"},
    {"ClientFunc_OtherVote", InvokeSenderRule::ChairmanOrRight, "AllowOperateVote"},
    {"ClientFunc_MoveCamera", InvokeSenderRule::KnownWhileCameraControlAllowed, ""},
    {"ClientFunc_RemoteControl", InvokeSenderRule::ChairmanOrShareHost, ""},
    {"ClientFunc_ChairmanKickOut", InvokeSenderRule::KickOut, ""},
}};

// The row of that exact name; null when any sender may send it.
const InvokeSenderRow* FindInvokeSenderRow(std::string_view name);

// What the window knows about an invoke's sender when it judges it.
struct InvokeSenderFacts
{
    uint32_t senderID = 0;
    // The sender is in the participant table.
    bool senderKnown = false;
    bool senderChairman = false;
    // The sender holds the row's right.
    bool senderHoldsRight = false;
    // Account ids (0 for none) of the sender and of the local participant.
    uint32_t senderAccount = 0;
    uint32_t localAccount = 0;
    bool localAllowsCameraControl = false;
    // The participant whose application share is current, 0 for none.
    uint32_t shareHostID = 0;
    // parameters[2] of a kick-out.
    uint32_t kickOutReason = 0;
};

bool IsAllowedInvokeSender(const InvokeSenderRow& row, const InvokeSenderFacts& facts);

// parameters[index] of an invoke; null when missing.
const AMFVariant& InvokeParameter(const AMFVariant& invoke, unsigned index);

// "ClientFunc_GetPrize"'s parameters[2].
struct PrizeResult
{
    bool cancelled = false;
    uint32_t winnerID = 0; // read, not used
    std::string name;      // UTF-8
};
PrizeResult ReadPrizeResult(const AMFVariant& invoke);

// The whiteboard's "OnNotifyMediaChange" arguments: an unsigned integer, a
// string, a double and a boolean, whatever kinds the source sent.
AMFVariant MediaChangeArguments(const AMFVariant& userID, const AMFVariant& type, const AMFVariant& position,
                                const AMFVariant& justJoined);

// The character format of a system broadcast: 9-point red text in SimSun,
// the face name as its GBK bytes (peers' chat panes read it that way).
extern const std::string_view kSystemBroadcastFormat;
// The chat record of a system broadcast: a public line of `administrator`.
AMFVariant SystemBroadcastRecord(const std::string& text, uint32_t senderID, const std::string& administrator);

// Kick-out reasons with a text of their own.
enum : uint32_t { kKickedByChairman = 1, kKickedBySecondLogin = 2 };
