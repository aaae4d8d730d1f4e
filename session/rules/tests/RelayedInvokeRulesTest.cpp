// Who may send the invokes that act on this participant, the parameters the
// handlers read, and when the chairman's music goes to the bus.

#include "BackgroundMusicRule.h"
#include "RelayedInvokeRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The sender in the table's facts and in place 1 of the invokes built below; the remote control
// rows compare the share host with it.
constexpr uint32_t kSender = 21;

// Each row finds the rule of an invoke by its name and asks whether a sender with the given facts
// may send it. For many invokes the chairman flag or the matching right is enough. Others hang on
// different facts: moving the camera on the local permission, remote control on who shares at the
// moment, and a kick-out on its reason number.
TEST(RelayedInvokeRulesTest, SendersByRule)
{
    struct Case
    {
        const char* what;
        const char* invoke;
        InvokeSenderFacts facts;
        bool allowed;
    };
    // Starts from a known sender and leaves the other facts at their defaults. A row changes just
    // what it is about, so its outcome can be traced to the facts it names.
    auto facts = [](auto change) {
        InvokeSenderFacts f;
        f.senderID = kSender;
        f.senderKnown = true;
        change(f);
        return f;
    };
    auto chairman = [](InvokeSenderFacts& f) { f.senderChairman = true; };
    // Changes nothing: an attendee is a sender on the roster without any fact that would give a
    // right.
    auto attendee = [](InvokeSenderFacts&) {};
    auto holder = [](InvokeSenderFacts& f) { f.senderHoldsRight = true; };
    // The chairman flag does not help a sender who is missing from the roster or has id 0.
    // Kick-out reasons 1 and 7 need the chairman, while reason 2 needs equal accounts: 45 and 45
    // pass, 46 and 45 do not, and being chairman does not replace the match. Two guests are
    // refused as well, since two unset accounts must not count as the same one.
    const Case cases[] = {
        {"chairman broadcasts", "ClientFunc_SystemBroadCast", facts(chairman), true},
        {"broadcast-right holder broadcasts", "ClientFunc_SystemBroadCast", facts(holder), true},
        {"attendee broadcasts", "ClientFunc_SystemBroadCast", facts(attendee), false},
        {"stranger chairman flag without roster entry", "ClientFunc_SystemBroadCast",
         facts([](InvokeSenderFacts& f) { f.senderChairman = true, f.senderKnown = false; }), false},
        {"sender id 0", "ClientFunc_StartPrize", facts([](InvokeSenderFacts& f) { f.senderID = 0, f.senderChairman = true; }),
         false},
        {"attendee starts a prize draw", "ClientFunc_StartPrize", facts(attendee), false},
        {"prize holder announces the winner", "ClientFunc_GetPrize", facts(holder), true},
        {"attendee rotates videos", "ClientFunc_MeetingSyncCycle", facts(attendee), false},
        {"rotation holder rotates", "ClientFunc_MeetingSyncCycle", facts(holder), true},
        {"attendee clears questions", "ClientFunc_ClearQA", facts(attendee), false},
        {"attendee publishes a question", "ClientFunc_PublishProblem", facts(attendee), false},
        {"question operator publishes", "ClientFunc_PublishProblem", facts(holder), true},
        {"attendee assigns an answerer", "ClientFunc_AssignUser", facts(attendee), false},
        {"chairman assigns an answerer", "ClientFunc_AssignUser", facts(chairman), true},
        {"attendee marks a voice answer", "ClientFunc_VoiceResponse", facts(attendee), false},
        {"attendee answers", "ClientFunc_AnswerNewQuestion", facts(attendee), false},
        {"answering-right holder answers", "ClientFunc_AnswerNewQuestion", facts(holder), true},
        {"attendee deletes a vote", "ClientFunc_DeleteVoteInfo", facts(attendee), false},
        {"vote operator opens a vote page", "ClientFunc_OtherVote", facts(holder), true},
        {"attendee opens a vote page", "ClientFunc_OtherVote", facts(attendee), false},
        {"camera steered while allowed", "ClientFunc_MoveCamera",
         facts([](InvokeSenderFacts& f) { f.localAllowsCameraControl = true; }), true},
        {"camera steered while not allowed, even by the chairman", "ClientFunc_MoveCamera", facts(chairman), false},
        {"camera steered by a stranger", "ClientFunc_MoveCamera",
         facts([](InvokeSenderFacts& f) { f.localAllowsCameraControl = true, f.senderKnown = false; }), false},
        {"chairman allows remote control", "ClientFunc_RemoteControl", facts(chairman), true},
        {"current sharer allows remote control", "ClientFunc_RemoteControl",
         facts([](InvokeSenderFacts& f) { f.shareHostID = kSender; }), true},
        {"attendee allows remote control", "ClientFunc_RemoteControl",
         facts([](InvokeSenderFacts& f) { f.shareHostID = kSender + 1; }), false},
        {"no share: nobody but the chairman", "ClientFunc_RemoteControl", facts(attendee), false},
        {"kick-out 1 from the chairman", "ClientFunc_ChairmanKickOut",
         facts([](InvokeSenderFacts& f) { f.senderChairman = true, f.kickOutReason = 1; }), true},
        {"kick-out 1 from an attendee", "ClientFunc_ChairmanKickOut",
         facts([](InvokeSenderFacts& f) { f.kickOutReason = 1; }), false},
        {"kick-out 2 from the same account", "ClientFunc_ChairmanKickOut",
         facts([](InvokeSenderFacts& f) { f.kickOutReason = 2, f.senderAccount = 45, f.localAccount = 45; }), true},
        {"kick-out 2 from another account", "ClientFunc_ChairmanKickOut",
         facts([](InvokeSenderFacts& f) { f.kickOutReason = 2, f.senderAccount = 46, f.localAccount = 45; }), false},
        {"kick-out 2 between guests without account", "ClientFunc_ChairmanKickOut",
         facts([](InvokeSenderFacts& f) { f.kickOutReason = 2; }), false},
        {"kick-out 2 from the chairman of another account", "ClientFunc_ChairmanKickOut",
         facts([](InvokeSenderFacts& f) { f.kickOutReason = 2, f.senderChairman = true, f.localAccount = 45; }), false},
        {"kick-out 7 from the chairman", "ClientFunc_ChairmanKickOut",
         facts([](InvokeSenderFacts& f) { f.senderChairman = true, f.kickOutReason = 7; }), true},
        {"kick-out 7 from the same account", "ClientFunc_ChairmanKickOut",
         facts([](InvokeSenderFacts& f) { f.kickOutReason = 7, f.senderAccount = 45, f.localAccount = 45; }), false},
    };
    for (const Case& c : cases) {
        const InvokeSenderRow* row = FindInvokeSenderRow(c.invoke);
        // A null row means that the name has no sender rule, which is not the same as a refusal.
        // It has to end the test here because the next line dereferences it.
        ASSERT_NE(row, nullptr) << c.what;
        EXPECT_EQ(IsAllowedInvokeSender(*row, c.facts), c.allowed) << c.what;
    }
    // Calls that only inform are taken from anybody.
    for (const char* open : {"ClientFunc_FeedBack", "ClientFunc_OnLaserPenInfo", "ClientFunc_NamedMeetingUserACK",
                             "ClientFunc_RING", "ClientFunc_GetQuestInfo"})
        EXPECT_EQ(FindInvokeSenderRow(open), nullptr) << open;
    EXPECT_EQ(FindInvokeSenderRow("ClientFunc_systembroadcast"), nullptr) << "names compare exactly";
}

// Wraps a payload in the nesting the readers expect: null in place 0 of the parameters, the sender
// in place 1 and the payload itself in place 2.
AMFVariant Invoke(const AMFVariant& payload)
{
    AMFVariant invoke = AMFVariant::MakeObject();
    invoke["invoke"]["parameters"][0u] = AMFVariant();
    invoke["invoke"]["parameters"][1u] = kSender;
    invoke["invoke"]["parameters"][2u] = payload;
    return invoke;
}

// Both keys are optional. Without isCancel the draw reads as not cancelled, and without Name the
// winner's name is empty. A payload that is no map, here the number 5, gives the same defaults.
// Cancelling does not clear the name: "Bob" is still read from the cancelled result.
TEST(RelayedInvokeRulesTest, PrizeResults)
{
    struct Case
    {
        const char* what;
        AMFVariant result;
        bool cancelled;
        std::string name;
    };
    // A null argument leaves its key out of the map, so a row can test a missing key and not
    // merely a key that holds null.
    auto result = [](AMFVariant cancel, AMFVariant name) {
        AMFVariant r = AMFVariant::MakeObject();
        if (!(cancel == AMFVariant()))
            r["isCancel"] = cancel;
        r["MeetBuddyID"] = 30;
        if (!(name == AMFVariant()))
            r["Name"] = name;
        return r;
    };
    const Case cases[] = {
        {"winner", result(false, "Bob \xE5\xBC\xA0"), false, "Bob \xE5\xBC\xA0"},
        {"empty name: the winner text alone", result(false, ""), false, ""},
        {"cancelled", result(true, "Bob"), true, "Bob"},
        {"no isCancel", result(AMFVariant(), "Bob"), false, "Bob"},
        {"no Name", result(false, AMFVariant()), false, ""},
        {"not a map", AMFVariant(5), false, ""},
    };
    for (const Case& c : cases) {
        const PrizeResult read = ReadPrizeResult(Invoke(c.result));
        EXPECT_EQ(read.cancelled, c.cancelled) << c.what;
        EXPECT_EQ(read.name, c.name) << c.what;
    }
}

// Whatever kinds the values come in, they leave as unsigned integer, string, double and boolean,
// in that order. User 21.0 becomes the integer 21, and position 3 becomes 3.0. Missing values
// become 0, "", 0.0 and false and still fill their places, so the array has four elements in each
// row.
TEST(RelayedInvokeRulesTest, MediaChangeArgumentsKeepTheirKinds)
{
    struct Case
    {
        const char* what;
        // Held as variants so that rows can give the same number in different kinds, or no value
        // at all.
        AMFVariant user, type, position, joined;
        uint32_t expectUser;
        std::string expectType;
        double expectPosition;
        bool expectJoined;
    };
    const Case cases[] = {
        {"as an invoke sends them (numbers as doubles)", AMFVariant(21.0), "play", AMFVariant(12.5), AMFVariant(true), 21,
         "play", 12.5, true},
        {"as a bus item holds them", AMFVariant(21u), "pause", AMFVariant(3), AMFVariant(false), 21, "pause", 3.0,
         false},
        {"missing values", AMFVariant(), AMFVariant(), AMFVariant(), AMFVariant(), 0, "", 0.0, false},
    };
    for (const Case& c : cases) {
        const AMFVariant args = MediaChangeArguments(c.user, c.type, c.position, c.joined);
        ASSERT_EQ(args.MapSize(), 4u) << c.what;
        // The kinds are checked apart from the values, because equal values alone would not show
        // that a conversion took place.
        EXPECT_EQ(args[0u].Type(), VT_UInt32) << c.what;
        EXPECT_EQ(args[1u].Type(), VT_String) << c.what;
        EXPECT_EQ(args[2u].Type(), VT_Double) << c.what;
        EXPECT_EQ(args[3u].Type(), VT_Bool) << c.what;
        EXPECT_EQ(args[0u].AsUInt(), c.expectUser) << c.what;
        EXPECT_EQ(args[1u].AsString(), c.expectType) << c.what;
        EXPECT_DOUBLE_EQ(args[2u].AsDouble(), c.expectPosition) << c.what;
        EXPECT_EQ(args[3u].AsBool(), c.expectJoined) << c.what;
    }
}

// Type 0 makes the record a public line, and the name comes from the caller, not from a roster.
// The red is in the format text: crtestcolor=255 is a Windows colour value, whose lowest byte is
// the red part.
TEST(RelayedInvokeRulesTest, SystemBroadcastIsARedPublicLineOfTheAdministrator)
{
    const AMFVariant record = SystemBroadcastRecord("Break until ten", 5, "Administrator");
    EXPECT_EQ(record["nickname"].AsString(), "Administrator");
    EXPECT_EQ(record["message"].AsString(), "Break until ten");
    EXPECT_EQ(record["messagetype"].AsInt(), 0);
    EXPECT_EQ(record["meetbuddyID"].AsUInt(), 5u);
    const std::string format = record["messageformat"].AsString();
    // The text is compared whole, so the order of its keys and the closing semicolon are fixed
    // along with the values.
    EXPECT_EQ(format, "cbsize=116;dwmask=3758096399;dweffects=0;yheight=180;yoffset=0;crtestcolor=255;bcharset=1;"
                      "bpitchandfamily=2;szfacename=\xCB\xCE\xCC\xE5;");
    // The face name's GBK bytes go out as they are, not re-encoded as UTF-8.
    EXPECT_EQ(format.substr(format.size() - 5), std::string("\xCB\xCE\xCC\xE5;"));
}

// One rule object goes through all the steps, so a row builds on the state the earlier ones left
// and the rows cannot be reordered. The rule compares a change with the last state it published or
// received. After an "on" from the bus, the chairman's own "on" is nothing new and stays quiet,
// while the "off" after it is published. The attendee's refused "on" in the first row must leave
// no trace, or the chairman's "on" in the second would no longer count as a change.
TEST(RelayedInvokeRulesTest, MusicIsPublishedOnlyByTheChairmanAndOnlyOnChange)
{
    struct Step
    {
        const char* what;
        bool received; // from the bus, else the chairman's own change
        bool on;
        bool chairman;
        bool publishes;
    };
    const Step steps[] = {
        {"an attendee never publishes", false, true, false, false},
        {"the chairman turns it on", false, true, true, true},
        {"its own item comes back", true, true, true, false},
        {"played again from the echo", false, true, true, false},
        {"the chairman turns it off", false, false, true, true},
        {"off again", false, false, true, false},
        {"another chairman's on arrives", true, true, true, false},
        {"played from that item", false, true, true, false},
        {"off after it", false, false, true, true},
    };
    BackgroundMusicRule rule;
    for (const Step& step : steps) {
        // An item from the bus just updates the remembered state. There is no answer to compare,
        // so the step ends here.
        if (step.received) {
            rule.Received(step.on);
            continue;
        }
        EXPECT_EQ(rule.ShouldPublish(step.on, step.chairman), step.publishes) << step.what;
    }
}

} // namespace
