/*
 * Checks how the bus stores, replaces, deletes and expires the messages of a meeting, and what it
 * refuses. Publish() takes an item with its sender and the time and hands back the stamped item.
 * Delete() fills a list of what is to be forwarded, and Expire() returns what ran out. Times are
 * plain numbers passed in, so no test has to wait.
 */
#include <gtest/gtest.h>

#include "MeetingBus.h"

namespace {

// An empty id or dependency leaves the key out altogether. The sender 77 is a false one that the
// bus must replace with the real sender.
AMFVariant Item(const char* name, const char* id = "", const char* dependsOn = "") {
  AMFVariant item = AMFVariant::MakeObject();
  item["senderID"] = 77u;
  item["toID"] = 0u;
  item["name"] = name;
  if (*id) item["id"] = id;
  if (*dependsOn) item["associatedMsgID"] = dependsOn;
  return item;
}

TEST(MeetingBus, PublishStampsAndReplaces) {
  MeetingBus bus;
  AMFVariant stored;
  std::string error;
  ASSERT_TRUE(bus.Publish(Item("LayoutMode"), 5, 1000, stored, error));
  EXPECT_EQ(stored["id"].AsString(), "LayoutMode") << "an empty id is the name";
  EXPECT_EQ(stored["senderID"].AsUInt(), 5u);
  EXPECT_EQ(stored["seq"].AsUInt(), 1u);
  EXPECT_EQ(stored["ts"].AsUInt(), 1000u);
  // Same name, so same id: the sequence number moves on to 2 while the bus still holds one item.
  ASSERT_TRUE(bus.Publish(Item("LayoutMode"), 6, 1001, stored, error));
  EXPECT_EQ(stored["seq"].AsUInt(), 2u);
  EXPECT_EQ(bus.Size(), 1u);
}

TEST(MeetingBus, DeleteTakesDependantsAlongTransitively) {
  MeetingBus bus;
  AMFVariant stored;
  std::string error;
  bus.Publish(Item("ChairmanChange"), 1, 1, stored, error);
  bus.Publish(Item("ChairmanMode", "", "ChairmanChange"), 1, 1, stored, error);
  bus.Publish(Item("LayoutMode", "", "ChairmanMode"), 1, 1, stored, error);
  bus.Publish(Item("ShowPage"), 1, 1, stored, error);
  std::vector<AMFVariant> forwarded;
  ASSERT_TRUE(bus.Delete(Item("ChairmanChange"), 9, forwarded, error));
  // ChairmanChange itself, ChairmanMode that depends on it, and LayoutMode that depends on
  // ChairmanMode. ShowPage depends on nothing and stays.
  ASSERT_EQ(forwarded.size(), 3u);
  EXPECT_EQ(forwarded[0]["senderID"].AsUInt(), 9u);
  EXPECT_EQ(bus.Size(), 1u);
  EXPECT_TRUE(bus.Items().count("ShowPage"));
}

TEST(MeetingBus, DeleteNeverCarriesExpiresAndUnknownIdsAreStillForwarded) {
  MeetingBus bus;
  AMFVariant item = Item("BeginBallot");
  item["expires"] = 30;
  std::vector<AMFVariant> forwarded;
  std::string error;
  // Nothing was published, yet the delete succeeds and is passed on.
  ASSERT_TRUE(bus.Delete(item, 1, forwarded, error));
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_FALSE(forwarded[0].HasKey("expires"));
}

TEST(MeetingBus, ItemsExpireAfterTheirLifetime) {
  MeetingBus bus;
  AMFVariant item = Item("BeginBallot");
  item["expires"] = 30;
  AMFVariant stored;
  std::string error;
  bus.Publish(item, 1, 100, stored, error);
  // Published at 100 with a lifetime of 30: still there at 129, gone at exactly 130.
  EXPECT_TRUE(bus.Expire(129).empty());
  const auto expired = bus.Expire(130);
  ASSERT_EQ(expired.size(), 1u);
  EXPECT_EQ(bus.Size(), 0u);
}

TEST(MeetingBus, RequestsOfALeaverAreDropped) {
  MeetingBus bus;
  AMFVariant stored;
  std::string error;
  AMFVariant request = Item("RequestSpeak", "RequestSpeak8");
  request["associatedUserID"] = 8u;
  bus.Publish(request, 8, 1, stored, error);
  AMFVariant other = Item("RequestSpeak", "RequestSpeak9");
  other["associatedUserID"] = 9u;
  bus.Publish(other, 9, 1, stored, error);
  // Both requests share a name, so the associated user decides which one goes.
  EXPECT_EQ(bus.DropAbout(8, {"RequestSpeak"}), std::vector<std::string>{"RequestSpeak8"});
  EXPECT_EQ(bus.Size(), 1u);
}

TEST(MeetingBus, BoundsAreEnforced) {
  MeetingBus::Limits limits;
  limits.maxItems = 2;
  limits.maxItemBytes = 256;
  MeetingBus bus(limits);
  AMFVariant stored;
  std::string error;
  AMFVariant big = Item("Big");
  big["body"] = std::string(300, 'x');
  struct Case {
    const char* what;
    AMFVariant item;
  };
  const Case cases[] = {
      {"too large", big},
      {"no name", AMFVariant::MakeObject()},
      {"not a record", AMFVariant("text")},
      {"name too long", Item(std::string(200, 'n').c_str())},
  };
  for (const auto& c : cases) EXPECT_FALSE(bus.Publish(c.item, 1, 1, stored, error)) << c.what;
  // The refused items above took up no room, so both places are still free.
  EXPECT_TRUE(bus.Publish(Item("A"), 1, 1, stored, error));
  EXPECT_TRUE(bus.Publish(Item("B"), 1, 1, stored, error));
  EXPECT_FALSE(bus.Publish(Item("C"), 1, 1, stored, error)) << "full";
  EXPECT_TRUE(bus.Publish(Item("A"), 1, 1, stored, error)) << "replacing needs no room";
}

}  // namespace
