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
//
// A password guess counts against three keys (OWASP's authentication
// guidance): its address, its subject (an account name, a meeting's chair)
// with its address, and its subject from anywhere. The first two hold back
// every guess of theirs; the subject's own wait holds back only an address
// that has been failing (or has a check under way), so guessers elsewhere
// slow the account down without locking its owner out: the right password
// from an address that has not been failing is still checked, and such an
// address gets one check before its own failure makes it wait too.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    struct Guess {
        QString address;
        QString subject;
        QString subjectAtAddress;
        static Guess Of(const QString& peerAddress, const QString& subject)
        {
            return {QStringLiteral("address:") + peerAddress, subject, subject + QStringLiteral("|") + peerAddress};
        }
    };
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

    // The same for a guess's three keys (see above).
    Clock::duration Wait(const Guess& guess, Clock::time_point now = Clock::now());
    void Began(const Guess& guess);
    // A check ended: a failure counts against all three keys; a success
    // clears its subject's counts, not its address's.
    void Ended(const Guess& guess, bool passed, Clock::time_point now = Clock::now());

private:
    struct Entry {
        int failures = 0;
        int checking = 0;
        Clock::time_point lastFailure;
        Clock::time_point nextTry;
    };
    void EndCheck(Entry& entry) { entry.checking = std::max(0, entry.checking - 1); }
    void DropIfEmpty(const QString& key);
    // Whether the key has failures it still remembers or a check under way.
    bool IsFailing(const QString& key, Clock::time_point now) const;
    void MakeRoom(const QString& key, Clock::time_point now);
    void Prune(Clock::time_point now);

    QHash<QString, Entry> m_keys;
};
