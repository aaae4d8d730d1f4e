#pragma once

#include <QHash>
#include <QString>

#include <chrono>

// Slows password guessing: each key (a caller's address, an account name, a
// meeting's chair) may fail a few times freely; after that every failure
// doubles the wait before the key may be tried again, up to kMaxWait. While
// a key waits, a try is refused at once, before any key derivation runs, so
// a storm of wrong logins costs the server next to nothing. Keys forgotten
// after kForget without a failure; the table is bounded (the key idle
// longest goes first).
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
    void Failed(const QString& key, Clock::time_point now = Clock::now());
    void Succeeded(const QString& key) { m_keys.remove(key); }
    int Size() const { return int(m_keys.size()); }

private:
    struct Entry {
        int failures = 0;
        Clock::time_point lastFailure;
        Clock::time_point nextTry;
    };
    void Prune(Clock::time_point now);

    QHash<QString, Entry> m_keys;
};
