/*
 * Keeps a meeting's published records in one map keyed by id and numbers, replaces, expires and
 * removes them there. Publish and Delete run Check first and explain a refusal through `error`,
 * leaving the map untouched. Nothing here sends or saves: the affected records or ids go back to
 * the caller, who also supplies the clock.
 */
#include "MeetingBus.h"

#include <algorithm>

// An item without an id is filed under its name, so publishing that name again replaces it.
std::string MeetingBus::ItemId(const AMFVariant& item) {
  std::string id = item["id"].AsString();
  return id.empty() ? item["name"].AsString() : id;
}

bool MeetingBus::Check(const AMFVariant& item, std::string& error) const {
  if (item.Type() != VT_Object || item.IsArray()) {
    error = "bus item is not a record";
    return false;
  }
  const AMFVariant& name = item["name"];
  if (name.Type() != VT_String || name.AsString().empty() || name.AsString().size() > m_limits.maxNameBytes) {
    error = "bus item without a proper name";
    return false;
  }
  if (item["id"].AsString().size() > m_limits.maxIdBytes || item["associatedMsgID"].AsString().size() > m_limits.maxIdBytes) {
    error = "bus item id too long";
    return false;
  }
  std::string bytes;
  item.EncodeAMF0(bytes);
  if (bytes.size() > m_limits.maxItemBytes) {
    error = "bus item too large";
    return false;
  }
  return true;
}

bool MeetingBus::Publish(const AMFVariant& item, uint32_t senderId, uint64_t now, AMFVariant& stored,
                         std::string& error) {
  if (!Check(item, error)) return false;
  const std::string id = ItemId(item);
  // A full bus still accepts a replacement, since only a new id makes the map grow.
  if (m_items.count(id) == 0 && m_items.size() >= m_limits.maxItems) {
    error = "message bus is full";
    return false;
  }
  stored = item;
  // Stamping after the copy overrides whatever the sender put under these keys.
  stored["senderID"] = senderId;
  stored["id"] = id;
  stored["seq"] = m_nextSeq++;
  stored["ts"] = uint32_t(now);
  const int expires = item["expires"].AsInt();
  StoredItem& kept = m_items[id];
  kept.item = stored;
  // The lifetime counts from now: 30 published at 1000 ends at 1030, while zero or less never
  // ends.
  kept.expiresAt = expires > 0 ? now + uint64_t(expires) : 0;
  return true;
}

void MeetingBus::CollectDependants(const std::string& id, std::vector<std::string>& ids) const {
  for (const auto& [otherId, kept] : m_items) {
    if (kept.item["associatedMsgID"].AsString() != id) continue;
    // Skipping ids already gathered ends the recursion when items refer to each other in a circle.
    if (std::find(ids.begin(), ids.end(), otherId) != ids.end()) continue;
    ids.push_back(otherId);
    CollectDependants(otherId, ids);
  }
}

bool MeetingBus::Delete(const AMFVariant& item, uint32_t senderId, std::vector<AMFVariant>& forwarded,
                        std::string& error) {
  if (!Check(item, error)) return false;
  const std::string id = ItemId(item);
  AMFVariant record = item;
  record.RemoveKey("expires");
  record["senderID"] = senderId;
  record["id"] = id;
  std::vector<std::string> dependants;
  if (m_items.count(id)) CollectDependants(id, dependants);
  m_items.erase(id);
  forwarded.push_back(std::move(record));
  for (const auto& dependant : dependants) {
    auto it = m_items.find(dependant);
    // In a circle the deleted item is its own dependant and was erased above, so it is not
    // forwarded twice.
    if (it == m_items.end()) continue;
    AMFVariant gone = it->second.item;
    gone.RemoveKey("expires");
    forwarded.push_back(std::move(gone));
    m_items.erase(it);
  }
  return true;
}

std::vector<AMFVariant> MeetingBus::Expire(uint64_t now) {
  std::vector<AMFVariant> expired;
  for (auto it = m_items.begin(); it != m_items.end();) {
    // The end time itself counts as expired. Dependants of an expired item stay until their own
    // time.
    if (it->second.expiresAt != 0 && it->second.expiresAt <= now) {
      AMFVariant gone = it->second.item;
      gone.RemoveKey("expires");
      expired.push_back(std::move(gone));
      it = m_items.erase(it);
    } else {
      ++it;
    }
  }
  return expired;
}

std::vector<std::string> MeetingBus::DropAbout(uint32_t userId, const std::vector<std::string>& names) {
  std::vector<std::string> dropped;
  for (auto it = m_items.begin(); it != m_items.end();) {
    const AMFVariant& item = it->second.item;
    const bool match = item["associatedUserID"].AsUInt() == userId &&
                       std::find(names.begin(), names.end(), item["name"].AsString()) != names.end();
    if (match) {
      dropped.push_back(it->first);
      it = m_items.erase(it);
    } else {
      ++it;
    }
  }
  return dropped;
}

AMFVariant MeetingBus::Snapshot() const {
  AMFVariant all = AMFVariant::MakeObject();
  // The map runs by id, so publishing order survives only in each item's "seq".
  for (const auto& [id, kept] : m_items) all[id] = kept.item;
  return all;
}

void MeetingBus::Restore(const std::string& id, const AMFVariant& item, uint64_t expiresAt) {
  m_items[id] = StoredItem{item, expiresAt};
  const uint32_t seq = item["seq"].AsUInt();
  // Keeps new numbers above every restored one: after 7 and then 3, the next is 8.
  if (seq >= m_nextSeq) m_nextSeq = seq + 1;
}
