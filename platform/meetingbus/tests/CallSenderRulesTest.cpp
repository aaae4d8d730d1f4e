/*
 * Checks the call sender rules at two levels: the verdict on a whole call, and the reading of a
 * right's three flags that can feed such a verdict. Both use tables of rows with an expected
 * answer. The two levels are tested apart, so the call rows state directly whether the sender
 * holds the right.
 */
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
    // Filled by position in the order sender, chairman, caller, payload, same verified account,
    // then optionally right held and announcer. Reordering the fields of CallSenderContext would
    // change what these rows mean.
    CallSenderContext context;
    bool allowed;
};

TEST(CallSenderRulesTest, WhoMayActOnAnotherParticipant)
{
    // The kick-out rows show that the payload picks the test. With payload 2 only the verified
    // account counts, so the chairman is refused without it; payload 3 is refused although the
    // sender is chairman and the account flag is set. In the rows with caller or announcer 0, the
    // sender is a real participant, so the refusal comes from the ids not matching.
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
        {"chairman publishes a question", "ClientFunc_PublishProblem", {kChair, kChair, 0, 0, false}, true},
        {"attendee publishes a question", "ClientFunc_PublishProblem", {kAnn, kChair, 0, 0, false}, false},
        {"operator publishes a question", "ClientFunc_PublishProblem", {kAnn, kChair, 0, 0, false, true}, true},
        {"attendee assigns an answerer", "ClientFunc_AssignUser", {kAnn, 0, 0, 0, false}, false},
        {"attendee marks a voice answer", "ClientFunc_VoiceResponse", {kAnn, kChair, 0, 0, false}, false},
        {"attendee clears the questions", "ClientFunc_ClearQA", {kAnn, kChair, 0, 0, false}, false},
        {"attendee answers", "ClientFunc_AnswerNewQuestion", {kAnn, kChair, 0, 0, false}, false},
        {"answerer answers", "ClientFunc_AnswerNewQuestion", {kAnn, kChair, 0, 0, false, true}, true},
        {"announcer withdraws a file", "ClientFunc_DelNewFile", {kAnn, kChair, 0, 0, false, false, kAnn}, true},
        {"chairman withdraws a file", "ClientFunc_DelNewFile", {kChair, kChair, 0, 0, false, false, kAnn}, true},
        {"third withdraws a file", "ClientFunc_DelNewFile", {kBob, kChair, 0, 0, false, false, kAnn}, false},
        {"withdraw a file nobody announced", "ClientFunc_DelNewFile", {kBob, kChair, 0, 0, false, false, 0}, false},
        {"withdraw without a chair", "ClientFunc_DelNewFile", {kBob, 0, 0, 0, false, false, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaySendCall(c.name, c.context), c.allowed) << c.what;
}

TEST(CallSenderRulesTest, RightsReadAsTheClientsReadThem)
{
    struct RightCase
    {
        const char* what;
        // In the order speaker, guest, audit; an empty list leaves all three false.
        RightFlags flags;
        int userType;
        bool holdsControl;
        bool allowed;
    };
    // Where it can, a row sets the flags that should not count against the answer. The first guest
    // has speaker and audit allowed and is still refused. The last row has type 1, which passes
    // without control, yet holding control makes the false speaker flag decide. The default
    // attendee passes with no flag set, because only types 0 and 2 are looked up.
    const RightCase cases[] = {
        {"guest without the guest flag", {true, false, true}, 0, false, false},
        {"guest with it", {false, true, false}, 0, false, true},
        {"audit with the audit flag", {false, false, true}, 2, false, true},
        {"attendee by default", {}, 1, false, true},
        {"control holder by the speaker flag", {true, false, false}, 0, true, true},
        {"control holder without it, whatever the type allows", {false, true, true}, 1, true, false},
    };
    for (const RightCase& c : cases)
        EXPECT_EQ(RightAllows(c.flags, c.userType, c.holdsControl), c.allowed) << c.what;
    // Two rows of the same rule name different rights, so holding the one for answering doesn't
    // cover assigning. A name without a row has no right to look up.
    EXPECT_EQ(CallRightOf("ClientFunc_AnswerNewQuestion"), "AllowAnswer");
    EXPECT_EQ(CallRightOf("ClientFunc_AssignUser"), "AllowOperateQuestion");
    EXPECT_TRUE(CallRightOf("ClientFunc_ReceiveText").empty());
}

} // namespace
