/*
 * Counts failures and running checks per key and turns them into a wait. A caller asks Wait, calls
 * Began when it is zero, and later reports the end once; the Guess overloads spread each step over
 * three keys. Nothing is reserved by Wait itself, so two callers that both ask before either
 * begins are both let through. The table has no lock, so calls must not overlap across threads.
 */
#include "LoginThrottle.h"

#include <algorithm>

LoginThrottle::Clock::duration LoginThrottle::Wait(const QString& key, Clock::time_point now)
{
    auto it = m_keys.find(key);
    if (it == m_keys.end())
        return Clock::duration::zero();
    // Old failures are dropped when the key is next asked about, not by a timer. An entry with a
    // check under way stays, since its count is still needed.
    if (it->failures > 0 && now - it->lastFailure > kForget) {
        it->failures = 0;
        it->nextTry = {};
        if (it->checking == 0) {
            m_keys.erase(it);
            return Clock::duration::zero();
        }
    }
    const Clock::duration wait = std::max(Clock::duration::zero(), it->nextTry - now);
    if (wait > Clock::duration::zero())
        return wait;
    // Each check under way may still fail.
    const int mayRun = std::max(1, kFreeFailures - it->failures);
    // After one failure two checks may run, and a third is told to wait 500 ms; from the second
    // failure on, one at a time. This wait is not stored, so the key is free as soon as a check
    // ends.
    return it->checking >= mayRun ? Clock::duration(kFirstWait) : Clock::duration::zero();
}

void LoginThrottle::Began(const QString& key)
{
    MakeRoom(key, Clock::now());
    ++m_keys[key].checking;
}

void LoginThrottle::Failed(const QString& key, Clock::time_point now)
{
    MakeRoom(key, now);
    Entry& entry = m_keys[key];
    // The count stops at zero, so a failure reported without Began is still counted.
    EndCheck(entry);
    // A check can end long after Wait was asked, so age is tested again; the count then restarts
    // at 1.
    if (entry.failures > 0 && now - entry.lastFailure > kForget) {
        entry.failures = 0;
        entry.nextTry = {};
    }
    ++entry.failures;
    entry.lastFailure = now;
    // The third failure still costs nothing. The fourth sets 500 ms, the fifth 1 s, the ninth 16
    // s, and the tenth would be 32 s but is held to 30 s.
    const int over = entry.failures - kFreeFailures;
    if (over <= 0)
        return;
    // Doubling, and no shift past the bound.
    const auto wait = over > 16 ? Clock::duration(kMaxWait)
                                : std::min<Clock::duration>(kMaxWait, kFirstWait * (1LL << (over - 1)));
    entry.nextTry = now + wait;
}

void LoginThrottle::Succeeded(const QString& key)
{
    auto it = m_keys.find(key);
    if (it == m_keys.end())
        return;
    // Other checks of this key may still be running; they keep the entry, and their failures count
    // from zero.
    EndCheck(*it);
    it->failures = 0;
    it->nextTry = {};
    DropIfEmpty(key);
}

void LoginThrottle::Ended(const QString& key)
{
    auto it = m_keys.find(key);
    if (it == m_keys.end())
        return;
    EndCheck(*it);
    DropIfEmpty(key);
}

void LoginThrottle::DropIfEmpty(const QString& key)
{
    auto it = m_keys.find(key);
    if (it != m_keys.end() && it->failures == 0 && it->checking == 0)
        m_keys.erase(it);
}

void LoginThrottle::MakeRoom(const QString& key, Clock::time_point now)
{
    // A known key adds no entry, so it never pushes another out.
    if (!m_keys.contains(key) && m_keys.size() >= kMaxKeys)
        Prune(now);
}

void LoginThrottle::Prune(Clock::time_point now)
{
    // Forgotten keys first; if none, the one whose last failure is oldest. A
    // key with a check under way stays (there are at most as many as the
    // checks that may run at once).
    m_keys.removeIf([&](const QHash<QString, Entry>::iterator& it) {
        return it->checking == 0 && now - it->lastFailure > kForget;
    });
    if (m_keys.size() < kMaxKeys)
        return;
    QString oldest;
    Clock::time_point oldestFailure = Clock::time_point::max();
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        if (it->checking == 0 && it->lastFailure < oldestFailure) {
            oldestFailure = it->lastFailure;
            oldest = it.key();
        }
    }
    // Still null when every key has a check under way; nothing is removed then, and the table
    // grows past kMaxKeys.
    if (!oldest.isNull())
        m_keys.remove(oldest);
}

bool LoginThrottle::IsFailing(const QString& key, Clock::time_point now) const
{
    auto it = m_keys.constFind(key);
    if (it == m_keys.cend())
        return false;
    return it->checking > 0 || (it->failures > 0 && now - it->lastFailure <= kForget);
}

LoginThrottle::Clock::duration LoginThrottle::Wait(const Guess& guess, Clock::time_point now)
{
    Clock::duration wait = std::max(Wait(guess.address, now), Wait(guess.subjectAtAddress, now));
    // A check under way counts as failing, so ask before Began of the same guess. With a subject
    // waiting 8 s, a fresh address gets zero, but one with a remembered failure gets the 8 s.
    if (IsFailing(guess.address, now) || IsFailing(guess.subjectAtAddress, now))
        wait = std::max(wait, Wait(guess.subject, now));
    return wait;
}

void LoginThrottle::Began(const Guess& guess)
{
    Began(guess.address);
    Began(guess.subjectAtAddress);
    Began(guess.subject);
}

void LoginThrottle::Ended(const Guess& guess, bool passed, Clock::time_point now)
{
    if (passed) {
        // The address keeps its failures, so signing in to one account does not wipe out its wrong
        // guesses at others.
        Ended(guess.address);
        Succeeded(guess.subjectAtAddress);
        Succeeded(guess.subject);
        return;
    }
    Failed(guess.address, now);
    Failed(guess.subjectAtAddress, now);
    Failed(guess.subject, now);
}
