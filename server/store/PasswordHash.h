#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Salted PBKDF2-SHA256 of a secret, kept as "pbkdf2-sha256$<iterations>$<salt>$<key>"
// (salt and key in base64), so no password is ever stored in clear. Safe to
// use from any thread (the key derivation runs off meetingd's event loop).
class PasswordHash {
public:
    static constexpr int kIterations = 120000;

    static QString Make(const QByteArray& secret, int iterations = kIterations);
    // False for a wrong secret and for a stored text that is not in the form
    // above. `between` is called between pieces of the derivation (each well
    // under a millisecond): a thread beside meetingd's loop gives way there.
    static bool Verify(const QByteArray& secret, const QString& stored, const std::function<void()>& between = {});
    // A stored hash of a throwaway secret: checking against it costs what a
    // real check costs, where there is nothing to check (an unknown account
    // name), so the time does not tell. Made once, by its first caller.
    static const QString& Decoy();
};
