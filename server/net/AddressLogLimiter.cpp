/*
 * Decides for each key whether a log line may go out now: Allow remembers when the last one went
 * and counts those held back since, and calls Prune only when a new key meets a full table.
 */
#include "AddressLogLimiter.h"

namespace {
// Keys past the limit share this one.
const QString kOverflowKey = QStringLiteral("\x01others");
}  // namespace

AddressLogLimiter::AddressLogLimiter(std::chrono::milliseconds interval, int maxKeys)
    : m_interval(interval), m_maxKeys(maxKeys) {}

void AddressLogLimiter::Prune(Clock::time_point now) {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (now - it->last >= m_interval)
      it = m_entries.erase(it);
    else
      ++it;
  }
}

bool AddressLogLimiter::Allow(const QString& key, int* suppressed, Clock::time_point now) {
  if (suppressed) *suppressed = 0;
  auto it = m_entries.find(key);
  if (it == m_entries.end()) {
    if (m_entries.size() >= m_maxKeys) Prune(now);
    // If pruning freed nothing, the shared entry is used, so the table never exceeds m_maxKeys + 1
    // entries.
    const QString& used = m_entries.size() >= m_maxKeys ? kOverflowKey : key;
    it = m_entries.find(used);
    if (it == m_entries.end()) {
      m_entries.insert(used, Entry{now, 0});
      return true;
    }
  }
  if (now - it->last < m_interval) {
    ++it->suppressed;
    return false;
  }
  if (suppressed) *suppressed = it->suppressed;
  it->last = now;
  it->suppressed = 0;
  return true;
}
