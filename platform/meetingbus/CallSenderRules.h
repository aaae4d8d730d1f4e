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
};

struct CallRuleRow
{
    std::string_view name;
    CallRule rule;
};

inline constexpr std::array<CallRuleRow, 5> kCallRuleRows = {{
    {"ClientFunc_ChairmanKickOut", CallRule::KickOut},
    {"ClientFunc_GetAVProp", CallRule::ChairmanOnly},
    {"ServerFunc_HangUp", CallRule::CallerOrChairman},
    {"ServerFunc_HangUpH323", CallRule::CallerOrChairman},
    {"ServerFunc_SetH323Video", CallRule::ChairmanOnly},
}};

CallRule CallRuleOf(std::string_view name);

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
};

bool MaySendCall(std::string_view name, const CallSenderContext& context);
