#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <chrono>

// Slows password guessing: each key (a caller's address, an account name, a
// meeting's chair) may fail a few times freely; after that every failure
// doubles the wait before the key may be tried again, up to kMaxWait. While
// a key waits, a try is refused at once, before any key derivation runs, so
// a storm of wrong logins costs the server next to nothing. Keys forgotten
// after kForget without a failure; the table is bounded (the key idle
// longest goes first).
//
// Checks run off the event loop, so several tries of one key can be under
// way at once; each counts as a failure until it ends: a key may have only
// as many checks under way as it has free failures left (at least one), and
// a burst of parallel guesses gets no more derivations than the same guesses
// one after the other.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFreeFailures = 3;
    static constexpr std::chrono::milliseconds kFirstWait{500};
    static constexpr std::chrono::seconds kMaxWait{30};
    static constexpr std::chrono::minutes kForget{15};
    static constexpr int kMaxKeys = 4096;

    // How long the key must still wait; zero when it may be tried now.
    Clock::duration Wait(const QString& key, Clock::time_point now = Clock::now());
    // A check of the key is under way; it ends with Failed, Succeeded or Ended.
    void Began(const QString& key);
    void Failed(const QString& key, Clock::time_point now = Clock::now());
    // Clears the key's failures.
    void Succeeded(const QString& key);
    // A check ended that neither counts nor clears (an address's good login).
    void Ended(const QString& key);
    int Size() const { return int(m_keys.size()); }

private:
    struct Entry {
        int failures = 0;
        int checking = 0;
        Clock::time_point lastFailure;
        Clock::time_point nextTry;
    };
    void EndCheck(Entry& entry) { entry.checking = std::max(0, entry.checking - 1); }
    void DropIfEmpty(const QString& key);
    void MakeRoom(const QString& key, Clock::time_point now);
    void Prune(Clock::time_point now);

    QHash<QString, Entry> m_keys;
};
