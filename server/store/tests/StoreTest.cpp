#include "AccountStore.h"
#include "DemoSeed.h"
#include "MD5.h"
#include "MeetingCatalog.h"
#include "PasswordHash.h"
#include "ServerDatabase.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PasswordHashTest, VerifiesOnlyTheSecretItWasMadeFrom)
{
    const QString stored = PasswordHash::Make("secret", 1000);
    EXPECT_FALSE(stored.contains(QLatin1String("secret")));
    EXPECT_TRUE(PasswordHash::Verify("secret", stored));
    EXPECT_FALSE(PasswordHash::Verify("Secret", stored));
    EXPECT_NE(stored, PasswordHash::Make("secret", 1000)) << "salt must differ";
}

// Stored texts made elsewhere (RFC 7914's PBKDF2-HMAC-SHA256 vectors, cut to our
// 32-byte key): a database written by any earlier build must keep verifying.
TEST(PasswordHashTest, VerifiesStandardVectors)
{
    const struct {
        const char* secret;
        const char* stored;
    } cases[] = {
        {"passwd", "pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="},
        {"Password", "pbkdf2-sha256$80000$TmFDbA==$TdzY9guYviGDDO5e8icB+WQaRBjQTAQUrv8Ih2s0q1Y="},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(PasswordHash::Verify(c.secret, QLatin1String(c.stored))) << c.stored;
        EXPECT_FALSE(PasswordHash::Verify(QByteArray(c.secret) + "x", QLatin1String(c.stored))) << c.stored;
    }
}

TEST(PasswordHashTest, MalformedStoredFormsAreRefused)
{
    const char* cases[] = {"", "secret", "pbkdf2-sha256$x$AAAA$AAAA", "pbkdf2-sha256$0$AAAA$AAAA",
        "md5$1000$AAAA$AAAA", "pbkdf2-sha256$1000$$", "pbkdf2-sha256$1000$AAAA$AAAA"};
    for (const char* stored : cases)
        EXPECT_FALSE(PasswordHash::Verify("secret", QLatin1String(stored))) << stored;
}

class SeededStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(m_database.Open(m_dir.filePath("meetingd.db"), &error)) << error.toStdString();
        ASSERT_TRUE(m_database.IsNew());
        ASSERT_TRUE(DemoSeed::Seed(m_database, QStringLiteral("127.0.0.1"), 1935, &m_login));
    }

    QTemporaryDir m_dir;
    ServerDatabase m_database;
    DemoLogin m_login;
};

TEST_F(SeededStoreTest, ReopenedDatabaseKeepsItsDataAndIsNotNew)
{
    m_database.Close();
    ServerDatabase again;
    QString error;
    ASSERT_TRUE(again.Open(m_dir.filePath("meetingd.db"), &error));
    EXPECT_FALSE(again.IsNew());
    EXPECT_TRUE(MeetingCatalog(again).Exists(m_login.meetingId));
}

TEST_F(SeededStoreTest, DemoLoginWorksAndWrongPasswordsDoNot)
{
    AccountStore accounts(m_database);
    // The web service's order: the record on the loop, the key off it, the verdict on the loop.
    const auto login = [&](const QString& name, const QString& password, const QString& company) {
        const AccountStore::LoginRecord record = accounts.FindLogin(name);
        const bool matches = PasswordHash::Verify(password.toUtf8(), record.id != 0 ? record.passwordHash : PasswordHash::Decoy());
        return AccountStore::AcceptedAccount(record, matches, company);
    };
    EXPECT_GT(login(m_login.userName, m_login.password, QStringLiteral("www")), 0);
    EXPECT_EQ(login(m_login.userName, QStringLiteral("wrong"), QStringLiteral("www")), 0);
    EXPECT_EQ(login(QStringLiteral("nobody"), m_login.password, QStringLiteral("www")), 0);
    EXPECT_EQ(login(m_login.userName, m_login.password, QStringLiteral("othercompany")), 0);
    EXPECT_EQ(accounts.FindLogin(QStringLiteral("nobody")).passwordHash, QString());
    const QString stored = m_database.Scalar(QStringLiteral("SELECT password_hash FROM accounts WHERE username = ?"), {m_login.userName}).toString();
    EXPECT_FALSE(stored.contains(m_login.password));
}

TEST_F(SeededStoreTest, ChairPasswordIsCheckedByItsDigestWithoutKeepingIt)
{
    MeetingCatalog meetings(m_database);
    const QString digest = QString::fromStdString(MD5HexDigest(m_login.chairPassword.toStdString()));
    const QString hash = meetings.ChairHash(m_login.meetingId);
    EXPECT_TRUE(PasswordHash::Verify(MeetingCatalog::ChairSecret(digest), hash));
    EXPECT_TRUE(PasswordHash::Verify(MeetingCatalog::ChairSecret(digest.toUpper()), hash)) << "hex digits either case";
    EXPECT_FALSE(PasswordHash::Verify(MeetingCatalog::ChairSecret(m_login.chairPassword), hash));
    EXPECT_TRUE(meetings.ChairHash(999999).isEmpty());
    const QString stored = m_database.Scalar(QStringLiteral("SELECT chair_hash FROM meetings WHERE id = ?"), {m_login.meetingId}).toString();
    EXPECT_FALSE(stored.contains(digest));
}

TEST_F(SeededStoreTest, DemoMeetingBeginsWhenSeeded)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int error = 0;
    const QJsonObject properties = MeetingCatalog(m_database).Properties(m_login.meetingId, &error);
    const qint64 begin = properties.value(QStringLiteral("m_TimeBegin")).toVariant().toLongLong();
    EXPECT_LE(begin, now);
    EXPECT_GT(begin, now - 60) << "elapsed time would read in decades";
}

} // namespace
