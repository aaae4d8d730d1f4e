#include "PasswordHash.h"

#include <QRandomGenerator>
#include <QStringList>

#include <nettle/pbkdf2.h>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

// Nettle keeps the HMAC state on the stack between rounds; Qt's digestor
// allocates in every round, which made each hash take seconds in the
// instrumented builds (and a third of a second in the optimised one).
QByteArray Derive(const QByteArray& secret, const QByteArray& salt, int iterations)
{
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    pbkdf2_hmac_sha256(static_cast<size_t>(secret.size()), reinterpret_cast<const uint8_t*>(secret.constData()),
        static_cast<unsigned>(iterations), static_cast<size_t>(salt.size()),
        reinterpret_cast<const uint8_t*>(salt.constData()), kKeyBytes, reinterpret_cast<uint8_t*>(key.data()));
    return key;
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
    const QByteArray key = Derive(secret, salt, iterations);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool PasswordHash::Verify(const QByteArray& secret, const QString& stored)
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
    return SameBytes(Derive(secret, salt, iterations), key);
}

const QString& PasswordHash::Decoy()
{
    static const QString decoy = Make(QByteArray("-"));
    return decoy;
}
