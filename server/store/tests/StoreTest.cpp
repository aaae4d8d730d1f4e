/*
 * Checks the server's stored data at two levels. The password hash tests need no database: they
 * make, verify and refuse stored texts directly. The others run on a fixture that opens a new
 * database file in a temporary directory and seeds it, then read it back through the account,
 * meeting and file stores, by raw SQL where a column itself matters. Logins and chair passwords
 * take the same path in both: a store hands out the stored hash, and PasswordHash::Verify gives
 * the verdict on it.
 */
#include "AccountStore.h"
#include "DemoSeed.h"
#include "FileStore.h"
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
    // The same secret hashed twice gives two texts, so stored hashes can't be compared with each
    // other; only Verify, which reads the salt from the stored text, can tell a match.
    EXPECT_NE(stored, PasswordHash::Make("secret", 1000)) << "salt must differ";
}

// Stored texts made elsewhere (RFC 7914's PBKDF2-HMAC-SHA256 vectors, cut to our
// 32-byte key): a database written by any earlier build must keep verifying.
TEST(PasswordHashTest, VerifiesStandardVectors)
{
    // Each text carries its own iteration count, here 1 and 80000, and both pass through the same
    // call. A different count for new hashes therefore leaves the old ones valid.
    const struct {
        const char* secret;
        const char* stored;
    } cases[] = {
        {"passwd", "pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="},
        {"Password", "pbkdf2-sha256$80000$TmFDbA==$TdzY9guYviGDDO5e8icB+WQaRBjQTAQUrv8Ih2s0q1Y="},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(PasswordHash::Verify(c.secret, QLatin1String(c.stored))) << c.stored;
        // One byte more must fail, so the check covers the secret's full length and not just a
        // matching start.
        EXPECT_FALSE(PasswordHash::Verify(QByteArray(c.secret) + "x", QLatin1String(c.stored))) << c.stored;
    }
}

// A check in pieces (a worker gives way between them) comes to the same verdict.
TEST(PasswordHashTest, ALongCheckCallsBetweenItsPiecesAndKeepsItsVerdict)
{
    const QString stored = QStringLiteral("pbkdf2-sha256$80000$TmFDbA==$TdzY9guYviGDDO5e8icB+WQaRBjQTAQUrv8Ih2s0q1Y=");
    int pieces = 0;
    // The counter runs on over both checks, an accepted and a refused one. More than 100 calls for
    // 2 x 80000 iterations means that a piece averages under 1600 iterations.
    const auto between = [&pieces] { ++pieces; };
    EXPECT_TRUE(PasswordHash::Verify("Password", stored, between));
    EXPECT_FALSE(PasswordHash::Verify("Passwort", stored, between));
    EXPECT_GT(pieces, 2 * 50);
}

TEST(PasswordHashTest, MalformedStoredFormsAreRefused)
{
    // In turn these break the field count, the iteration count (not a number, then zero), the
    // scheme's name and the presence of salt and key. The last has every field in place, but four
    // base64 characters hold only three bytes, short of the 32-byte key.
    const char* cases[] = {"", "secret", "pbkdf2-sha256$x$AAAA$AAAA", "pbkdf2-sha256$0$AAAA$AAAA",
        "md5$1000$AAAA$AAAA", "pbkdf2-sha256$1000$$", "pbkdf2-sha256$1000$AAAA$AAAA"};
    for (const char* stored : cases)
        EXPECT_FALSE(PasswordHash::Verify("secret", QLatin1String(stored))) << stored;
}

// GoogleTest builds a new fixture object for each test, so every test gets its own directory,
// database and demo login and may alter them freely.
class SeededStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a
        // database that did not open or was not seeded.
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(m_database.Open(m_dir.filePath("meetingd.db"), &error)) << error.toStdString();
        ASSERT_TRUE(m_database.IsNew());
        ASSERT_TRUE(DemoSeed::Seed(m_database, QStringLiteral("127.0.0.1"), 1935, &m_login));
    }

    // Declared before the database because members are destroyed in reverse order: the database
    // object goes first, then the directory with its file.
    QTemporaryDir m_dir;
    ServerDatabase m_database;
    DemoLogin m_login;
};

TEST_F(SeededStoreTest, ReopenedDatabaseKeepsItsDataAndIsNotNew)
{
    // Closed first, so what the second object finds must come from the file, as after a restart of
    // the server.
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
        // An unknown name has id 0 and is still put through Verify, against the decoy. Refusing it
        // at once would let the response time tell which names exist.
        const bool matches = PasswordHash::Verify(password.toUtf8(), record.id != 0 ? record.passwordHash : PasswordHash::Decoy());
        return AccountStore::AcceptedAccount(record, matches, company);
    };
    EXPECT_GT(login(m_login.userName, m_login.password, QStringLiteral("www")), 0);
    EXPECT_EQ(login(m_login.userName, QStringLiteral("wrong"), QStringLiteral("www")), 0);
    EXPECT_EQ(login(QStringLiteral("nobody"), m_login.password, QStringLiteral("www")), 0);
    // The right name and password are not enough: the company is part of the verdict, and 0 stands
    // for a refusal of whatever cause.
    EXPECT_EQ(login(m_login.userName, m_login.password, QStringLiteral("othercompany")), 0);
    EXPECT_EQ(accounts.FindLogin(QStringLiteral("nobody")).passwordHash, QString());
    const QString stored = m_database.Scalar(QStringLiteral("SELECT password_hash FROM accounts WHERE username = ?"), {m_login.userName}).toString();
    EXPECT_FALSE(stored.contains(m_login.password));
}

TEST_F(SeededStoreTest, ChairPasswordIsCheckedByItsDigestWithoutKeepingIt)
{
    MeetingCatalog meetings(m_database);
    // What gets hashed for the chair is the password's MD5 digest in hex, so the check needs the
    // digest and the plain password in its place fails.
    const QString digest = QString::fromStdString(MD5HexDigest(m_login.chairPassword.toStdString()));
    const QString hash = meetings.ChairHash(m_login.meetingId);
    EXPECT_TRUE(PasswordHash::Verify(MeetingCatalog::ChairSecret(digest), hash));
    EXPECT_TRUE(PasswordHash::Verify(MeetingCatalog::ChairSecret(digest.toUpper()), hash)) << "hex digits either case";
    EXPECT_FALSE(PasswordHash::Verify(MeetingCatalog::ChairSecret(m_login.chairPassword), hash));
    EXPECT_TRUE(meetings.ChairHash(999999).isEmpty());
    // The digest alone passes the check above, so finding it readable in the column would be as
    // bad as finding the password.
    const QString stored = m_database.Scalar(QStringLiteral("SELECT chair_hash FROM meetings WHERE id = ?"), {m_login.meetingId}).toString();
    EXPECT_FALSE(stored.contains(digest));
}

TEST_F(SeededStoreTest, DemoMeetingBeginsWhenSeeded)
{
    // Read after SetUp has seeded the meeting, so the begin can't lie ahead of it. A missing
    // property reads as 0 and fails the lower bound; the 60 seconds leave room for slow seeding.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int error = 0;
    const QJsonObject properties = MeetingCatalog(m_database).Properties(m_login.meetingId, &error);
    const qint64 begin = properties.value(QStringLiteral("m_TimeBegin")).toVariant().toLongLong();
    EXPECT_LE(begin, now);
    EXPECT_GT(begin, now - 60) << "elapsed time would read in decades";
}

// A database of the schema before files knew their owner: its files keep
// their ids and rows but belong to nobody, and no id is given out twice,
// not even the highest one an older server deleted outright.
TEST_F(SeededStoreTest, FilesOfAnOlderDatabaseKeepTheirIdsAndNoIdComesBack)
{
    // The table is rebuilt without owner columns and with a plain INTEGER PRIMARY KEY, for which
    // SQLite hands out the highest present id plus one.
    ASSERT_TRUE(m_database.Exec(QStringLiteral("DROP TABLE files"), {}));
    ASSERT_TRUE(m_database.Exec(QStringLiteral("CREATE TABLE files (id INTEGER PRIMARY KEY, meeting_id INTEGER NOT NULL,"
                                               " kind INTEGER NOT NULL, file_name TEXT NOT NULL, url TEXT NOT NULL,"
                                               " file_size INTEGER NOT NULL, file_type TEXT NOT NULL, sender TEXT NOT NULL,"
                                               " all_users INTEGER NOT NULL)"), {}));
    // The gap between 5 and 9 shows a migration that renumbers: the rows would come back as 1 and
    // 2.
    for (const int id : {5, 9})
        ASSERT_TRUE(m_database.Exec(QStringLiteral("INSERT INTO files VALUES (?, 1001, 1, 'old.txt', ?, 3, 'txt', 'Ann', 1)"),
            {id, QStringLiteral("/uploads/1001/x%1_old.txt").arg(id)}));
    // SQLite keeps user_version for the application's use. Set to 2, the file presents itself as
    // the older schema when it is opened again below.
    ASSERT_TRUE(m_database.Exec(QStringLiteral("PRAGMA user_version = 2"), {}));
    m_database.Close();

    ServerDatabase migrated;
    QString error;
    ASSERT_TRUE(migrated.Open(m_dir.filePath("meetingd.db"), &error)) << error.toStdString();
    FileStore files(migrated);
    // An ASSERT, since the next line indexes the second entry.
    ASSERT_EQ(files.FileList(1001).size(), 2);
    EXPECT_EQ(files.FileList(1001)[1].toObject().value("m_FileID").toString(), "9");
    EXPECT_FALSE(files.OwnedBy(1001, 5, "any-session", 0)) << "a file of an older database belongs to nobody";
    // An ownerless row must not match a caller who has neither session nor account, as two absent
    // values would if simply compared.
    EXPECT_FALSE(files.OwnedBy(1001, 5, QByteArray(), 0));

    // An older server deleted its highest file outright; its id does not come back.
    ASSERT_TRUE(migrated.Exec(QStringLiteral("DELETE FROM files WHERE id = 9"), {}));
    // With row 9 gone the highest id present is 5, so counting from the rows would give 6. An id
    // above 9 proves that the highest one ever used is remembered apart from them.
    const qint64 anns = files.AddFile(1001, FileStore::kKindSharedFile, "plan.txt", "/uploads/1001/a_plan.txt", 4, "Ann", true,
        {"ann-session", 0});
    EXPECT_GT(anns, 9);
    const qint64 bobs = files.AddFile(1001, FileStore::kKindSharedFile, "list.txt", "/uploads/1001/b_list.txt", 4, "Bob", true,
        {"bob-session", 77});

    // Ownership needs the right meeting and either the storing session or the storing account. Ann
    // is a guest with account 0, so the second case also shows that two guests don't match through
    // their shared 0.
    const struct {
        const char* what;
        qint64 meeting;
        qint64 file;
        QByteArray session;
        qint64 account;
        bool owns;
    } cases[] = {
        {"the session that stored it", 1001, anns, "ann-session", 0, true},
        {"another guest's session", 1001, anns, "bob-session", 0, false},
        {"another session of the account that stored it", 1001, bobs, "bob-laptop", 77, true},
        {"the session, naming another meeting", 1002, anns, "ann-session", 0, false},
        {"no session, another account", 1001, bobs, QByteArray(), 78, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files.OwnedBy(c.meeting, c.file, c.session, c.account), c.owns) << c.what;
    EXPECT_FALSE(migrated.Scalar(QStringLiteral("SELECT owner_session FROM files WHERE id = ?"), {anns}).toString().contains("ann-session"))
        << "the session token itself is kept";

    // Withdrawn: off the list, the row and its owner stay, the id stays used.
    QString url;
    ASSERT_TRUE(files.DeleteFile(bobs, &url));
    // The row still exists, yet a second withdrawal reports false: only a file still on the list
    // can be withdrawn.
    EXPECT_FALSE(files.DeleteFile(bobs, &url));
    // Two remain of 5, Ann's and Bob's, as 9 was deleted and Bob's withdrawn.
    EXPECT_EQ(files.FileList(1001).size(), 2);
    EXPECT_TRUE(files.OwnedBy(1001, bobs, "bob-session", 0));
    EXPECT_GT(files.AddFile(1001, FileStore::kKindSharedFile, "n.txt", "/uploads/1001/c_n.txt", 1, "Ann", true), bobs);
}

} // namespace
