// The wire forms of chat: the seven elements of an outgoing line, the question record
// and the record of a received line, as tables of cases.

#include "ChatCallArray.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Builds a record with four keys and no nickname, so a nickname found later in the echoed record
// must have been added by Prepare.
AMFVariant Chat(int type, uint32_t to, const char* message = "hi", const char* format = "fmt")
{
    AMFVariant record = AMFVariant::MakeObject();
    record["message"] = message;
    record["messageformat"] = format;
    record["messagetype"] = type;
    record["toID"] = to;
    return record;
}

// Each row sends one record through Prepare as sender 77, "Ann", and reads the array by position:
// target, save flag, message, sender id, sender name, type, format. In this table the public line
// under product type 1 is the one whose target is rewritten, from 0 to 0xFFFFFFFD, and the one
// without a local echo. A private line to 42 keeps its target under both product types.
TEST(ChatRulesTest, OutgoingLinesBuildTheSevenElementsAndTheEchoRule)
{
    struct Case
    {
        const char* what;
        int type;
        uint32_t to;
        int productType;
        bool saveChat;
        uint32_t target;
        bool question;
        bool echo;
    };
    const Case cases[] = {
        {"public, product type 0", 0, 0, 0, false, 0, false, true},
        {"public, product type 1: everybody with the sender", 0, 0, 1, true, 0xFFFFFFFD, false, false},
        {"private, product type 0", 2, 42, 0, true, 42, false, true},
        {"private, product type 1 keeps its target", 2, 42, 1, false, 42, false, true},
        {"question", 1, 0, 0, false, 0, true, true},
        {"question, product type 1", 1, 0, 1, false, 0, true, true},
    };
    for (const Case& c : cases) {
        const ChatCallArray::Outgoing out = ChatCallArray::Prepare(Chat(c.type, c.to), 77, "Ann", c.productType, c.saveChat);
        const AMFVariant& p = out.parameters;
        ASSERT_TRUE(p.IsArray()) << c.what;
        // Asserted, not just expected: the reads by position below mean nothing on an array of
        // another size.
        ASSERT_EQ(p.MapSize(), 7u) << c.what;
        EXPECT_EQ(p[0u].AsUInt(), c.target) << c.what;
        // The flag must go out as a real boolean, not as a number that merely reads like one.
        EXPECT_EQ(p[1u].Type(), VT_Bool) << c.what;
        EXPECT_EQ(p[1u].AsBool(), c.saveChat) << c.what;
        EXPECT_EQ(p[2u].AsString(), "hi") << c.what;
        EXPECT_EQ(p[3u].AsUInt(), 77u) << c.what;
        EXPECT_EQ(p[4u].AsString(), "Ann") << c.what;
        EXPECT_EQ(p[5u].AsInt(), c.type) << c.what;
        EXPECT_EQ(p[6u].AsString(), "fmt") << c.what;
        EXPECT_EQ(out.question, c.question) << c.what;
        EXPECT_EQ(out.echo, c.echo) << c.what;
        // The echo is the record as sent: with the nickname and the rewritten target.
        EXPECT_EQ(out.record["nickname"].AsString(), "Ann") << c.what;
        EXPECT_EQ(out.record["toID"].AsUInt(), c.target) << c.what;
    }
}

// A missing key must not shorten the array. The places for target, message and format stay filled
// with nulls, so the values behind them keep their positions.
TEST(ChatRulesTest, ARecordWithoutKeysGoesOutWithNullValues)
{
    const ChatCallArray::Outgoing out = ChatCallArray::Prepare(AMFVariant::MakeObject(), 5, "Ann", 0, false);
    ASSERT_EQ(out.parameters.MapSize(), 7u);
    EXPECT_EQ(out.parameters[0u].Type(), VT_Null);
    EXPECT_EQ(out.parameters[2u].Type(), VT_Null);
    EXPECT_EQ(out.parameters[6u].Type(), VT_Null);
    EXPECT_FALSE(out.question) << "no type reads as a public line";
}

// The meeting id comes in as text and leaves as the number its leading digits give: "12abc"
// becomes 12 and "" becomes 0. The flag stays text, "21" with the automatic push and "22" without
// it.
TEST(ChatRulesTest, QuestionRecordCarriesTheFlagOfTheAutomaticPush)
{
    const struct
    {
        const char* meetingId;
        bool autoSend;
        int meeting;
        const char* flag;
    } cases[] = {
        {"1001", true, 1001, "21"},
        {"1002", false, 1002, "22"},
        {"", false, 0, "22"},
        {"12abc", true, 12, "21"},
    };
    for (const auto& c : cases) {
        const AMFVariant q = ChatCallArray::QuestionRecord("Why?", c.meetingId, "Ann", c.autoSend);
        EXPECT_EQ(q["message"].AsString(), "Why?");
        EXPECT_EQ(q["question_id"].AsInt(), 0);
        EXPECT_EQ(q["buddy_id"].AsInt(), 0);
        EXPECT_EQ(q["meeting_id"].AsInt(), c.meeting) << c.meetingId;
        EXPECT_EQ(q["name"].AsString(), "Ann");
        EXPECT_EQ(q["flag"].AsString(), c.flag) << c.meetingId;
        // Together with the six keys read above, this count shows that the record holds no other
        // key.
        EXPECT_EQ(q.MemberCount(), 6u);
    }
}

// Place 1 holds the sender as the server names it, place 3 the id the payload claims. The record
// must take the first: sender 9 claiming to be 1 is still recorded as 9. For the nickname the
// roster wins over the payload, so "Bob" gives way to "Bob Brandt" when the roster knows the
// sender.
TEST(ChatRulesTest, AReceivedLineNamesTheServersSenderNotThePayloadsClaim)
{
    auto invokeParameters = [](uint32_t serverSender, uint32_t claimed, const char* nickname, int type) {
        AMFVariant p = AMFVariant::MakeArray();
        p.PushToArray(AMFVariant());
        p.PushToArray(AMFVariant(serverSender));
        p.PushToArray(AMFVariant("text"));
        p.PushToArray(AMFVariant(claimed));
        p.PushToArray(AMFVariant(nickname));
        p.PushToArray(AMFVariant(type));
        p.PushToArray(AMFVariant("format"));
        return p;
    };
    const struct
    {
        const char* what;
        uint32_t serverSender;
        uint32_t claimed;
        // Empty when the roster has no entry for the sender; the payload's nickname is then used.
        std::optional<std::string> rosterName;
        uint32_t sender;
        const char* nickname;
    } cases[] = {
        {"honest unknown sender", 9, 9, std::nullopt, 9, "Bob"},
        {"forged id, unknown sender", 9, 1, std::nullopt, 9, "Bob"},
        {"forged id and name, known sender", 9, 1, "Bob Brandt", 9, "Bob Brandt"},
    };
    for (const auto& c : cases) {
        const AMFVariant record =
            ChatCallArray::ReceivedRecord(invokeParameters(c.serverSender, c.claimed, "Bob", 2), c.rosterName);
        EXPECT_EQ(record["meetbuddyID"].AsUInt(), c.sender) << c.what;
        EXPECT_EQ(record["nickname"].AsString(), c.nickname) << c.what;
        EXPECT_EQ(record["message"].AsString(), "text") << c.what;
        EXPECT_EQ(record["messagetype"].AsInt(), 2) << c.what;
        EXPECT_EQ(record["messageformat"].AsString(), "format") << c.what;
        EXPECT_FALSE(record.HasKey("toID")) << "a received line is not taken for an own one";
    }
    // Parameters without any element must still give a readable record, with id 0 and an empty
    // message.
    const AMFVariant empty = ChatCallArray::ReceivedRecord(AMFVariant::MakeArray(), std::nullopt);
    EXPECT_EQ(empty["meetbuddyID"].AsUInt(), 0u);
    EXPECT_EQ(empty["message"].AsString(), "");
}

} // namespace
