/*
 * Checks how live and replayed bus items are judged by sender, subject and current chairman.
 * Participant 5 is the chairman, except where chairman 0 means that nobody chairs. Item and Share
 * build the maps that the rules read, so the tests need neither a bus nor a participant table. The
 * first test covers the force flag, the second the sender check and the last the application
 * share.
 */
#include "RequestItemRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

AMFVariant Item(const std::string& name, uint32_t sender, uint32_t subject, bool force, const std::string& id = {})
{
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = name;
    item["senderID"] = sender;
    item["associatedUserID"] = subject;
    // Request items carry the subject in their id, as in RequestSpeak6; the others pass their bare
    // name as the id.
    item["id"] = id.empty() ? name + std::to_string(subject) : id;
    item["body"] = AMFVariant::MakeObject();
    item["body"]["force"] = force;
    item["body"]["status"] = 1;
    return item;
}

TEST(RequestItemRulesTest, ForcedRequestsCountOnlyFromOrForTheChairman)
{
    struct Case
    {
        const char* what;
        uint32_t sender;
        uint32_t subject;
        uint32_t chairman;
        bool replaying;
        bool force;
    };
    // The flag survives when the sender or the subject is the chairman, and on replay whoever sent
    // it. In the second row sender 4 is not the chairman, but subject 5 is.
    const Case cases[] = {
        {"chairman grants", 5, 6, 5, false, true},
        {"grant for the chairman in the hand-over batch", 4, 5, 5, false, true},
        {"owner forges a grant", 6, 6, 5, false, false},
        {"grant while nobody chairs", 6, 6, 0, false, false},
        {"replayed grant of an earlier chairman", 4, 6, 5, true, true},
    };
    for (const Case& c : cases) {
        const RequestItem request = ReadRequestItem(Item("RequestSpeak", c.sender, c.subject, true), c.replaying, c.chairman);
        EXPECT_EQ(request.force, c.force) << c.what;
        EXPECT_EQ(request.userId, c.subject) << c.what;
        EXPECT_EQ(request.status, 1) << c.what;
    }
}

TEST(RequestItemRulesTest, LiveItemsFollowTheSharedRules)
{
    AMFVariant lock = Item("LockRoom", 6, 0, false, "LockRoom");
    EXPECT_FALSE(IsLiveBusItemAllowed(lock, false, 5));
    lock["senderID"] = 5;
    EXPECT_TRUE(IsLiveBusItemAllowed(lock, false, 5));
    EXPECT_FALSE(IsLiveBusItemAllowed(Item("AllowRecord", 6, 0, false, "AllowRecord"), false, 0)) << "no chair: nobody sets rights";
    EXPECT_TRUE(IsLiveBusItemAllowed(Item("ChairmanMode", 6, 0, false, "ChairmanMode"), false, 0)) << "the automatic chair";
    EXPECT_TRUE(IsLiveBusItemAllowed(Item("ChairmanChange", 6, 6, false, "ChairmanChange"), false, 5))
        << "the server checked the grant";
    // A claim of the chair passes only for oneself: here sender 6 names 7.
    EXPECT_FALSE(IsLiveBusItemAllowed(Item("ChairmanChange", 6, 7, false, "ChairmanChange"), false, 5));
    EXPECT_TRUE(IsLiveBusItemAllowed(Item("RequestSpeak", 6, 6, true), false, 5)) << "read as unforced later";
    EXPECT_TRUE(IsLiveBusItemAllowed(Item("RequestSpeak", 5, 7, true), false, 5)) << "the chairman's grant";
    // The forced flag does not count, as neither 6 nor 7 is the chairman, and what remains is a
    // request made for somebody else.
    EXPECT_FALSE(IsLiveBusItemAllowed(Item("RequestSpeak", 6, 7, true), false, 5)) << "a third party's grant";
    EXPECT_FALSE(IsLiveBusItemAllowed(Item("RequestSpeak", 6, 7, false), false, 5));
    EXPECT_TRUE(IsLiveBusItemAllowed(Item("RequestSpeak", 5, 7, false), true, 5)) << "the chairman drops a speaker";
}

} // namespace

namespace {

AMFVariant Share(const std::string& host, int port, uint32_t sender)
{
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = "StartAppShare";
    item["senderID"] = sender;
    item["associatedUserID"] = sender;
    item["body"] = AMFVariant::MakeObject();
    item["body"]["m_host"] = host;
    item["body"]["m_port"] = port;
    item["body"]["m_HostID"] = sender;
    return item;
}

TEST(RequestItemRulesTest, SharesOnlyOnTheConfiguredServerAndFromTheHolderOrChairman)
{
    struct Case
    {
        const char* what;
        AMFVariant item;
        bool replaying;
        bool viewed;
    };
    const Case cases[] = {
        {"holder on the sharing server", Share("127.0.0.1", 5900, 6), false, true},
        {"chairman on the sharing server", Share("127.0.0.1", 5900, 5), false, true},
        {"another host", Share("203.0.113.9", 5900, 6), false, false},
        {"another port", Share("127.0.0.1", 22, 6), false, false},
        {"attendee without control", Share("127.0.0.1", 5900, 7), false, false},
        {"replayed share of an earlier holder", Share("127.0.0.1", 5900, 7), true, true},
        {"replayed share elsewhere", Share("evil.example", 5900, 7), true, false},
    };
    // Control holder 6 and chairman 5 hold for each row, so sender 7 passes only on replay. The
    // address is compared before the replay exception, which is why the replayed share elsewhere
    // is refused.
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptableAppShare(c.item, "127.0.0.1", 5900, c.replaying, 6, 5), c.viewed) << c.what;
    // A body that is not a map is refused before its fields are read.
    AMFVariant notAMap = Share("127.0.0.1", 5900, 6);
    notAMap["body"] = 0;
    EXPECT_FALSE(IsAcceptableAppShare(notAMap, "127.0.0.1", 5900, false, 6, 5));
}

} // namespace
