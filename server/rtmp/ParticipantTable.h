#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

#include "MeetingParticipant.h"

// A room's participants in id order (lists and broadcasts go out in that
// order), with a hashed index beside the tree for lookups by id: every relayed
// call looks its sender and target up, and in a room of a thousand the tree's
// walk missed the cache at nearly every level.
class ParticipantTable {
 public:
  using Ordered = std::map<uint32_t, MeetingParticipant>;

  MeetingParticipant* Find(uint32_t id) {
    const auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : it->second;
  }
  const MeetingParticipant* Find(uint32_t id) const { return const_cast<ParticipantTable*>(this)->Find(id); }
  // The participant of that id, added (empty) when there is none.
  MeetingParticipant& operator[](uint32_t id) {
    const auto [it, added] = m_ordered.try_emplace(id);
    if (added) m_index.emplace(id, &it->second);
    return it->second;
  }
  void erase(uint32_t id) {
    m_index.erase(id);
    m_ordered.erase(id);
  }
  bool empty() const { return m_ordered.empty(); }
  size_t size() const { return m_ordered.size(); }
  Ordered::iterator begin() { return m_ordered.begin(); }
  Ordered::iterator end() { return m_ordered.end(); }
  Ordered::const_iterator begin() const { return m_ordered.begin(); }
  Ordered::const_iterator end() const { return m_ordered.end(); }

 private:
  Ordered m_ordered;
  // Tree nodes do not move, so the pointers hold until their entry is erased.
  std::unordered_map<uint32_t, MeetingParticipant*> m_index;
};
