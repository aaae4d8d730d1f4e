#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "AMFVariant.h"

// The meeting's message bus: the kept items, keyed by id, each stamped with
// the server's "seq" (replay order) and "ts". The server decides nothing about
// the items' meaning; it stores, orders, expires and replays them.
class MeetingBus {
 public:
  struct Limits {
    size_t maxItems = 4096;
    size_t maxItemBytes = 64 * 1024;
    size_t maxNameBytes = 128;
    size_t maxIdBytes = 256;
  };
  struct StoredItem {
    AMFVariant item;
    uint64_t expiresAt = 0;  // seconds; 0 never
  };

  MeetingBus() = default;
  explicit MeetingBus(const Limits& limits) : m_limits(limits) {}

  // Checks and stores one published item under its id (the name when empty),
  // replacing an item of the same id. The sender id is the server's, whatever
  // the record says. `stored` is the item as kept and forwarded.
  bool Publish(const AMFVariant& item, uint32_t senderId, uint64_t now, AMFVariant& stored, std::string& error);
  // Removes the item the record names and every item that depends on it
  // through "associatedMsgID". Returns the records to forward: the sender's
  // record (without "expires", with the server's sender id) and the kept
  // records of the dependants. A delete of an unknown id is still forwarded.
  bool Delete(const AMFVariant& item, uint32_t senderId, std::vector<AMFVariant>& forwarded, std::string& error);
  // Items whose lifetime ended, removed and returned.
  std::vector<AMFVariant> Expire(uint64_t now);
  // Quietly drops the kept items about one participant with one of the names
  // given (their own clients already dropped them when the participant left).
  std::vector<std::string> DropAbout(uint32_t userId, const std::vector<std::string>& names);

  // {id: item} of every kept item, for the replay to a joiner.
  AMFVariant Snapshot() const;
  const std::map<std::string, StoredItem>& Items() const { return m_items; }
  size_t Size() const { return m_items.size(); }
  uint32_t NextSeq() const { return m_nextSeq; }

  // Restores a kept item as the store saved it.
  void Restore(const std::string& id, const AMFVariant& item, uint64_t expiresAt);
  void SetNextSeq(uint32_t seq) { m_nextSeq = seq; }

  static std::string ItemId(const AMFVariant& item);

 private:
  bool Check(const AMFVariant& item, std::string& error) const;
  void CollectDependants(const std::string& id, std::vector<std::string>& ids) const;

  Limits m_limits;
  std::map<std::string, StoredItem> m_items;
  uint32_t m_nextSeq = 1;
};
