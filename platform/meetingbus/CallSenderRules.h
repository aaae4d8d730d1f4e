#pragma once
// Sender rules of the calls that act on another participant: a relayed client
// call or a server function. meetingd refuses what the table does not allow;
// a name the table does not hold may be sent by anyone.

#include <array>
#include <cstdint>
#include <string_view>

enum class CallRule {
    Anyone,
    // The chairman only.
    ChairmanOnly,
    // Whoever placed the call (a gateway participant's caller) or the chairman.
    CallerOrChairman,
    // Payload 1: the chairman sends a participant away. Payload 2: a newer
    // connection of an account sends an older one of the same verified
    // account away. Any other payload is refused.
    KickOut,
    // The chairman, or a participant the row's right allows.
    ChairmanOrRight,
    // The chairman, or whoever first announced the shared file the call names.
    AnnouncerOrChairman,
};

struct CallRuleRow
{
    std::string_view name;
    CallRule rule;
    // The right of ChairmanOrRight rows.
    std::string_view right = {};
};

inline constexpr std::array<CallRuleRow, 11> kCallRuleRows = {{
    {"ClientFunc_ChairmanKickOut", CallRule::KickOut},
    {"ClientFunc_GetAVProp", CallRule::ChairmanOnly},
    {"ServerFunc_HangUp", CallRule::CallerOrChairman},
    {"ServerFunc_HangUpH323", CallRule::CallerOrChairman},
    {"ServerFunc_SetH323Video", CallRule::ChairmanOnly},
    // The questions page's operations act on every participant's list.
    {"ClientFunc_ClearQA", CallRule::ChairmanOrRight, "AllowOperateQuestion"},
    {"ClientFunc_PublishProblem", CallRule::ChairmanOrRight, "AllowOperateQuestion"},
    {"ClientFunc_AssignUser", CallRule::ChairmanOrRight, "AllowOperateQuestion"},
    {"ClientFunc_VoiceResponse", CallRule::ChairmanOrRight, "AllowOperateQuestion"},
    {"ClientFunc_AnswerNewQuestion", CallRule::ChairmanOrRight, "AllowAnswer"},
    // Withdrawing a shared file from everybody's list.
    {"ClientFunc_DelNewFile", CallRule::AnnouncerOrChairman},
}};

CallRule CallRuleOf(std::string_view name);
// The right a ChairmanOrRight row names; empty for every other name.
std::string_view CallRightOf(std::string_view name);

// Whether a right's kept item (its body {bSpeakerAllow, bGuestAllow,
// bAuditAllow}, each missing counting as false) allows a participant of that
// user type (0 guest, 2 audit, any other allowed) who does or does not hold
// the control right; the clients' rights table reads the same item so.
struct RightFlags
{
    bool speaker = false;
    bool guest = false;
    bool audit = false;
};
bool RightAllows(const RightFlags& flags, int userType, bool holdsControl);

// What the judge knows about one call when it arrives.
struct CallSenderContext
{
    uint32_t senderID = 0;
    // 0 while the meeting has no chairman.
    uint32_t chairmanID = 0;
    // Hang-ups: who placed the call being ended; 0 when no such call exists.
    uint32_t callerID = 0;
    // Kick-outs: the payload (1 by the chairman, 2 by the same account).
    int payload = 0;
    // Kick-outs: the sender and the single target are connections of one
    // account that both logged in to it (a claimed account id counts for nothing).
    bool sameVerifiedAccount = false;
    // ChairmanOrRight rows: the sender holds the row's right.
    bool senderHoldsRight = false;
    // AnnouncerOrChairman rows: who first announced the file; 0 when unknown.
    uint32_t announcerID = 0;
};

bool MaySendCall(std::string_view name, const CallSenderContext& context);
