#include "CallSenderRules.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kChair = 5;
constexpr uint32_t kAnn = 6;
constexpr uint32_t kBob = 7;

struct Case
{
    const char* what;
    const char* name;
    CallSenderContext context;
    bool allowed;
};

TEST(CallSenderRulesTest, WhoMayActOnAnotherParticipant)
{
    const Case cases[] = {
        {"chairman sends away", "ClientFunc_ChairmanKickOut", {kChair, kChair, 0, 1, false}, true},
        {"attendee sends away", "ClientFunc_ChairmanKickOut", {kAnn, kChair, 0, 1, false}, false},
        {"send away without a chair", "ClientFunc_ChairmanKickOut", {kAnn, 0, 0, 1, false}, false},
        {"same verified account", "ClientFunc_ChairmanKickOut", {kAnn, kChair, 0, 2, true}, true},
        {"claimed same account", "ClientFunc_ChairmanKickOut", {kAnn, kChair, 0, 2, false}, false},
        {"chairman's same-account kick of another", "ClientFunc_ChairmanKickOut", {kChair, kChair, 0, 2, false}, false},
        {"unknown payload from the chairman", "ClientFunc_ChairmanKickOut", {kChair, kChair, 0, 3, true}, false},
        {"chairman asks devices", "ClientFunc_GetAVProp", {kChair, kChair, 0, 0, false}, true},
        {"attendee asks devices", "ClientFunc_GetAVProp", {kAnn, kChair, 0, 0, false}, false},
        {"caller hangs up", "ServerFunc_HangUp", {kAnn, kChair, kAnn, 0, false}, true},
        {"chairman hangs up another's call", "ServerFunc_HangUp", {kChair, kChair, kAnn, 0, false}, true},
        {"third hangs up", "ServerFunc_HangUp", {kBob, kChair, kAnn, 0, false}, false},
        {"hang-up of no call", "ServerFunc_HangUp", {kBob, kChair, 0, 0, false}, false},
        {"caller hangs up H.323", "ServerFunc_HangUpH323", {kAnn, 0, kAnn, 0, false}, true},
        {"third hangs up H.323", "ServerFunc_HangUpH323", {kBob, kChair, kAnn, 0, false}, false},
        {"chairman shows H.323 video", "ServerFunc_SetH323Video", {kChair, kChair, 0, 0, false}, true},
        {"attendee shows H.323 video", "ServerFunc_SetH323Video", {kAnn, kChair, 0, 0, false}, false},
        {"any other call", "ClientFunc_ReceiveText", {kAnn, kChair, 0, 0, false}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaySendCall(c.name, c.context), c.allowed) << c.what;
}

} // namespace
