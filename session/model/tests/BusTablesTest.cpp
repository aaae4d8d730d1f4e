#include "BusItemTables.h"
#include "MeetingConstants.h"
#include "RemoteMsgList.h"
#include "ServerInvokeTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(ServerInvokes, ExactNamesOnlyInTableOrder)
{
    struct Case
    {
        const char* name;
        int index;
    };
    const Case cases[] = {
        {"ClientFunc_EnablePresence", 0},
        {"Remote_MsgList", 3},
        {"ClientFunc_GetAVPropACK", 20},
        {"ClientFunc_RING", 45},
        {"ClientFunc_H323Hangup", 49},
        {"ClientFunc_H323Ringing", 50},
        {"ClientFunc_Ring", -1},
        {"ClientFunc_H323HangUp", -1},
        {"ClientFunc_GetAVPropAck", -1},
        {"ClientFunc_", -1},
        {"", -1},
        {"ClientFunc_EnablePresence ", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindServerInvoke(c.name), c.index) << c.name;
    const std::set<std::string_view> unique(kServerInvokeNames.begin(), kServerInvokeNames.end());
    EXPECT_EQ(unique.size(), kServerInvokeNames.size()) << "a name twice";
}

// A handler table keyed by name must hold every invoke of the list once: a
// name added to the list without a handler, a handler for an unlisted name and
// a name given twice are all caught.
TEST(ServerInvokes, HandlerRowsCoverTheListExactly)
{
    struct Row
    {
        std::string_view name;
    };
    std::vector<Row> rows;
    for (std::string_view name : kServerInvokeNames)
        rows.push_back({name});
    EXPECT_TRUE(CoversServerInvokes(rows));

    struct Case
    {
        const char* what;
        std::vector<Row> rows;
    };
    std::vector<Row> missing(rows.begin(), rows.end() - 1);
    std::vector<Row> extra = rows;
    extra.push_back({"ClientFunc_Unlisted"});
    std::vector<Row> twice = rows;
    twice.push_back({"ClientFunc_UserIn"});
    std::vector<Row> misspelt = rows;
    misspelt[1].name = "ClientFunc_Userin";
    const Case cases[] = {
        {"a listed invoke without a row", missing},
        {"a row for an unlisted name", extra},
        {"a name given twice", twice},
        {"a row whose name differs in case", misspelt},
        {"no rows", {}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(CoversServerInvokes(c.rows)) << c.what;
}

TEST(BusTables, PublishAndDeleteRowsInCompareOrder)
{
    EXPECT_EQ(FindBusPublishRow("RequestSpeak"), 0);
    EXPECT_EQ(FindBusPublishRow("AllowRecord"), 8);
    EXPECT_EQ(FindBusPublishRow("AllowOpenAudio"), 20);
    EXPECT_EQ(FindBusPublishRow("VODPlayerMsg"), 46);
    EXPECT_EQ(FindBusPublishRow("SetWebBaseCount"), -1);
    EXPECT_EQ(FindBusPublishRow("requestSpeak"), -1);
    EXPECT_EQ(FindBusDeleteRow("RequestSpeak"), 0);
    EXPECT_EQ(FindBusDeleteRow("VODPlayerMsg"), 21);
    EXPECT_EQ(FindBusDeleteRow("SetWebBaseCount"), -1);

    // Every right has a publish row; none has a delete row.
    for (const char* right : kRightsKeys) {
        EXPECT_NE(FindBusPublishRow(right), -1) << right;
        EXPECT_EQ(FindBusDeleteRow(right), -1) << right;
    }
    // The published names without delete handling.
    int withoutDelete = 0;
    for (const BusItemRow& row : kBusPublishRows) {
        if (FindBusDeleteRow(row.name) == -1)
            ++withoutDelete;
    }
    EXPECT_EQ(withoutDelete, 25);
    // Every deleted name is also published.
    for (const BusItemRow& row : kBusDeleteRows)
        EXPECT_NE(FindBusPublishRow(row.name), -1) << row.name;
}

AMFVariant Item(const char* name, AMFVariant seq)
{
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = name;
    if (!(seq == AMFVariant()))
        item["seq"] = seq;
    return item;
}

std::vector<std::string> Names(const std::vector<AMFVariant>& items)
{
    std::vector<std::string> names;
    for (const AMFVariant& item : items)
        names.push_back(item["name"].AsString());
    return names;
}

TEST(BusReplay, DispatchOrderIsAscendingUnsignedSeq)
{
    // Keys say nothing about the order: "a" < "b" < "c" but seq runs the other way.
    AMFVariant list = AMFVariant::MakeObject();
    list["a"] = Item("LockRoom", 30.0);
    list["b"] = Item("ChairmanChange", 2.0);
    list["c"] = Item("ChairmanMode", 10.0);
    list["d"] = Item("Big", 4000000000.0); // above the signed 32-bit range
    list["e"] = Item("NoSeq", AMFVariant());
    EXPECT_EQ(Names(OrderRemoteMsgList(std::move(list))),
              (std::vector<std::string>{"NoSeq", "ChairmanChange", "ChairmanMode", "LockRoom", "Big"}));

    AMFVariant array = AMFVariant::MakeArray();
    array.PushToArray(Item("Second", 2u));
    array.PushToArray(Item("First", 1u));
    EXPECT_EQ(Names(OrderRemoteMsgList(std::move(array))), (std::vector<std::string>{"First", "Second"}));

    EXPECT_TRUE(OrderRemoteMsgList(AMFVariant()).empty());
    EXPECT_TRUE(OrderRemoteMsgList(AMFVariant("junk")).empty());
    EXPECT_TRUE(OrderRemoteMsgList(AMFVariant::MakeObject()).empty());
    EXPECT_TRUE(RemoteMsgSeqLess(Item("a", 1.0), Item("b", 2.0)));
    EXPECT_FALSE(RemoteMsgSeqLess(Item("a", 2.0), Item("b", 2.0)));
}

// The order is read with each item's seq taken once; equal seqs keep the
// list's order (an array's elements, then its keys).
TEST(BusReplay, EqualSeqsKeepTheListsOrder)
{
    AMFVariant list = AMFVariant::MakeArray();
    list.PushToArray(Item("Late", 9u));
    list.PushToArray(Item("TieFirst", 5u));
    list.PushToArray(Item("Early", 1u));
    list.PushToArray(Item("TieSecond", 5u));
    list["key"] = Item("TieThird", 5u);
    list["none"] = Item("NoSeq", AMFVariant());
    const std::vector<std::string> expected = {"NoSeq", "Early", "TieFirst", "TieSecond", "TieThird", "Late"};
    EXPECT_EQ(Names(OrderRemoteMsgList(std::move(list))), expected);
}

} // namespace
