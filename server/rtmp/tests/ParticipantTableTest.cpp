// The room's participant table: lookups by id agree with the ordered entries
// through any mix of arrivals and departures, and the order stays by id.
#include "ParticipantTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

TEST(ParticipantTable, LookupsAgreeWithTheOrderedEntriesThroughArrivalsAndDepartures) {
  ParticipantTable table;
  std::set<uint32_t> expected;
  std::mt19937 random(7);
  for (int step = 0; step < 5000; ++step) {
    const uint32_t id = 1 + random() % 300;
    if (random() % 3 == 0) {
      table.erase(id);
      expected.erase(id);
    } else {
      // An id already there keeps its entry (and what it holds).
      MeetingParticipant& p = table[id];
      if (!expected.count(id)) EXPECT_EQ(p.id, 0u) << "a new entry starts empty";
      p.id = id;
      expected.insert(id);
    }
  }
  ASSERT_EQ(table.size(), expected.size());
  std::vector<uint32_t> order;
  for (const auto& [id, p] : table) {
    order.push_back(id);
    EXPECT_EQ(table.Find(id), &p) << "the index points at the ordered entry";
    EXPECT_EQ(p.id, id);
  }
  EXPECT_EQ(order, std::vector<uint32_t>(expected.begin(), expected.end()));
  for (uint32_t id = 1; id <= 300; ++id)
    if (!expected.count(id)) EXPECT_EQ(table.Find(id), nullptr) << id;
}

}  // namespace
