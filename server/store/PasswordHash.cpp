#include "PasswordHash.h"

#include <QRandomGenerator>
#include <QStringList>

#include <nettle/hmac.h>

#include <cstring>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

// Rounds between two calls of `between`: about a tenth of a millisecond.
constexpr int kRoundsAPiece = 1000;

// PBKDF2-HMAC-SHA256 of one block (the key is one digest long), in pieces
// with `between` called after each. Nettle keeps the HMAC state on the stack
// between rounds; Qt's digestor allocates in every round, which made each
// hash take seconds in the instrumented builds (and a third of a second in
// the optimised one).
QByteArray Derive(const QByteArray& secret, const QByteArray& salt, int iterations,
    const std::function<void()>& between)
{
    static_assert(kKeyBytes == SHA256_DIGEST_SIZE);
    // A digest leaves the context keyed again, ready for the next round.
    hmac_sha256_ctx round;
    hmac_sha256_set_key(&round, static_cast<size_t>(secret.size()), reinterpret_cast<const uint8_t*>(secret.constData()));
    const uint8_t firstBlock[4] = {0, 0, 0, 1};
    hmac_sha256_update(&round, static_cast<size_t>(salt.size()), reinterpret_cast<const uint8_t*>(salt.constData()));
    hmac_sha256_update(&round, sizeof firstBlock, firstBlock);
    uint8_t digest[SHA256_DIGEST_SIZE];
    hmac_sha256_digest(&round, sizeof digest, digest);
    uint8_t key[kKeyBytes];
    std::memcpy(key, digest, sizeof key);
    for (int i = 1; i < iterations; ++i) {
        hmac_sha256_update(&round, sizeof digest, digest);
        hmac_sha256_digest(&round, sizeof digest, digest);
        for (int k = 0; k < kKeyBytes; ++k)
            key[k] ^= digest[k];
        if (between && i % kRoundsAPiece == 0)
            between();
    }
    return QByteArray(reinterpret_cast<const char*>(key), kKeyBytes);
}

// Constant-time compare, so a wrong guess does not reveal how much of it matched.
bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString PasswordHash::Make(const QByteArray& secret, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = Derive(secret, salt, iterations, {});
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool PasswordHash::Verify(const QByteArray& secret, const QString& stored, const std::function<void()>& between)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || key.size() != kKeyBytes)
        return false;
    return SameBytes(Derive(secret, salt, iterations, between), key);
}

const QString& PasswordHash::Decoy()
{
    static const QString decoy = Make(QByteArray("-"));
    return decoy;
}
