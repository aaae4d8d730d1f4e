#include "LoginThrottle.h"

#include <algorithm>

LoginThrottle::Clock::duration LoginThrottle::Wait(const QString& key, Clock::time_point now)
{
    auto it = m_keys.find(key);
    if (it == m_keys.end())
        return Clock::duration::zero();
    if (now - it->lastFailure > kForget) {
        m_keys.erase(it);
        return Clock::duration::zero();
    }
    return std::max(Clock::duration::zero(), it->nextTry - now);
}

void LoginThrottle::Failed(const QString& key, Clock::time_point now)
{
    if (!m_keys.contains(key) && m_keys.size() >= kMaxKeys)
        Prune(now);
    Entry& entry = m_keys[key];
    if (entry.failures > 0 && now - entry.lastFailure > kForget)
        entry = Entry{};
    ++entry.failures;
    entry.lastFailure = now;
    const int over = entry.failures - kFreeFailures;
    if (over <= 0)
        return;
    // Doubling, and no shift past the bound.
    const auto wait = over > 16 ? Clock::duration(kMaxWait)
                                : std::min<Clock::duration>(kMaxWait, kFirstWait * (1LL << (over - 1)));
    entry.nextTry = now + wait;
}

void LoginThrottle::Prune(Clock::time_point now)
{
    // Forgotten keys first; if none, the one whose last failure is oldest.
    m_keys.removeIf([&](const QHash<QString, Entry>::iterator& it) { return now - it->lastFailure > kForget; });
    if (m_keys.size() < kMaxKeys)
        return;
    QString oldest;
    Clock::time_point oldestFailure = Clock::time_point::max();
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        if (it->lastFailure < oldestFailure) {
            oldestFailure = it->lastFailure;
            oldest = it.key();
        }
    }
    m_keys.remove(oldest);
}
