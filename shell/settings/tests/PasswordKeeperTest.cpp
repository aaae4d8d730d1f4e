/*
 * Checks how secrets are kept apart from the settings on disk. Saving a LoginInfo or ProxySetting
 * takes both a ProfileStore for its file and a PasswordKeeper for its password, and loading joins
 * the two again. Two tests drive the keeper alone, two send whole records through an in-memory
 * keyring, and the last uses the real desktop backend where no keyring answers. The disk checks
 * search the written files for a distinctive password, so each test that writes files starts from
 * its own fresh folder.
 */
#include "LoginInfo.h"
#include "PasswordKeeper.h"
#include "ProxySetting.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include <map>

namespace {

// A keyring in memory, or none at all.
class FakeBackend final : public ISecretBackend
{
public:
    // A null store plays a machine without a keyring: each operation then answers NoKeyring before
    // touching the map.
    explicit FakeBackend(std::map<QString, QString>* store) : m_store(store) {}

    SecretStatus Write(const QString& key, const QString& secret) override
    {
        if (!m_store)
            return SecretStatus::NoKeyring;
        (*m_store)[key] = secret;
        return SecretStatus::Ok;
    }
    SecretStatus Read(const QString& key, QString& secret) override
    {
        if (!m_store)
            return SecretStatus::NoKeyring;
        const auto found = m_store->find(key);
        if (found == m_store->end())
            return SecretStatus::NotFound;
        secret = found->second;
        return SecretStatus::Ok;
    }
    SecretStatus Remove(const QString& key) override
    {
        if (!m_store)
            return SecretStatus::NoKeyring;
        // The map's erase returns the number of entries removed, so removing a key a second time
        // yields 0 and thus NotFound.
        return m_store->erase(key) ? SecretStatus::Ok : SecretStatus::NotFound;
    }

private:
    // Not owned. The map must outlive the keeper that holds this backend, which is why the tests
    // declare the map first.
    std::map<QString, QString>* m_store;
};

// Every file under `folder` whose bytes contain `secret`.
QStringList FilesHolding(const QString& folder, const QByteArray& secret)
{
    QStringList holders;
    // Hidden and system files are included so that a dot file or a leftover temporary file cannot
    // escape the search.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
            holders << file.fileName();
    }
    return holders;
}

// Builds a login with the remember box ticked; a test that wants the password forgotten clears
// isrecordpwd itself.
LoginInfo SampleLogin(const QString& password)
{
    LoginInfo info;
    info.webip = QStringLiteral("meet.example");
    info.webport = QStringLiteral("80");
    info.nickname = QStringLiteral("ann");
    info.isrecordpwd = true;
    info.password = password;
    return info;
}

TEST(PasswordKeeper, RemembersRecallsAndForgets)
{
    std::map<QString, QString> keyring;
    PasswordKeeper keeper(std::make_unique<FakeBackend>(&keyring));
    EXPECT_EQ(keeper.Remember(QStringLiteral("k"), QStringLiteral("pw")), SecretStatus::Ok);
    QString password;
    EXPECT_EQ(keeper.Recall(QStringLiteral("k"), password), SecretStatus::Ok);
    EXPECT_EQ(password, QStringLiteral("pw"));
    EXPECT_EQ(keeper.Forget(QStringLiteral("k")), SecretStatus::Ok);
    // The variable still holds "pw" from the earlier recall, so finding it empty below proves that
    // a failed recall clears its output.
    EXPECT_EQ(keeper.Recall(QStringLiteral("k"), password), SecretStatus::NotFound);
    EXPECT_TRUE(password.isEmpty());
    // Forgetting what is not there is no failure.
    EXPECT_EQ(keeper.Forget(QStringLiteral("k")), SecretStatus::Ok);
    // The fake answered NotFound twice above, and neither answer may count as a missing keyring.
    EXPECT_FALSE(keeper.TakeNoKeyringNotice());
}

// The order of calls matters: no notice is due before the first failure, one is due after it, and
// taking it uses it up. The second failed Remember must not raise it again.
TEST(PasswordKeeper, WithoutKeyringTheUserIsToldOnce)
{
    PasswordKeeper keeper(std::make_unique<FakeBackend>(nullptr));
    EXPECT_FALSE(keeper.TakeNoKeyringNotice());
    EXPECT_EQ(keeper.Remember(QStringLiteral("k"), QStringLiteral("pw")), SecretStatus::NoKeyring);
    EXPECT_TRUE(keeper.KeyringMissing());
    EXPECT_TRUE(keeper.TakeNoKeyringNotice());
    EXPECT_EQ(keeper.Remember(QStringLiteral("k"), QStringLiteral("pw")), SecretStatus::NoKeyring);
    EXPECT_FALSE(keeper.TakeNoKeyringNotice());
}

TEST(LoginPassword, GoesToTheKeyringNeverToTheFile)
{
    const QString folder = FreshTestFolder();
    std::map<QString, QString> keyring;
    PasswordKeeper keeper(std::make_unique<FakeBackend>(&keyring));
    ProfileStore store(folder);
    // Starts as Failed so that the Ok expected below can only have been set by Save.
    SecretStatus secret = SecretStatus::Failed;
    ASSERT_EQ(SampleLogin(QStringLiteral("s3cret-login")).Save(store, keeper, &secret), ProfileStatus::Ok);
    EXPECT_EQ(secret, SecretStatus::Ok);
    EXPECT_TRUE(FilesHolding(folder, "s3cret-login").isEmpty());

    LoginInfo loaded;
    ASSERT_EQ(LoginInfo::Load(store, keeper, loaded, &secret), ProfileStatus::Ok);
    EXPECT_EQ(secret, SecretStatus::Ok);
    EXPECT_EQ(loaded.password, QStringLiteral("s3cret-login"));

    // Clearing the remember box forgets it in the keyring too.
    LoginInfo cleared = SampleLogin(QStringLiteral("s3cret-login"));
    cleared.isrecordpwd = false;
    ASSERT_EQ(cleared.Save(store, keeper), ProfileStatus::Ok);
    EXPECT_TRUE(keyring.empty());
    // The same `loaded` still carries the password of the first load, so this also shows that Load
    // overwrites it.
    ASSERT_EQ(LoginInfo::Load(store, keeper, loaded), ProfileStatus::Ok);
    EXPECT_TRUE(loaded.password.isEmpty());
}

TEST(ProxyPassword, GoesToTheKeyringNeverToTheFile)
{
    const QString folder = FreshTestFolder();
    std::map<QString, QString> keyring;
    PasswordKeeper keeper(std::make_unique<FakeBackend>(&keyring));
    ProfileStore store(folder);
    ProxySetting setting;
    setting.m_NetType = 2;
    setting.m_ProxyIP = "127.0.0.1";
    setting.m_ProxyPort = "1080";
    setting.m_userName = "bob";
    setting.m_userPwd = "s3cret-proxy";
    ASSERT_EQ(setting.Save(store, keeper), ProfileStatus::Ok);
    EXPECT_TRUE(FilesHolding(folder, "s3cret-proxy").isEmpty());
    ProxySetting loaded;
    ASSERT_EQ(ProxySetting::Load(store, keeper, loaded), ProfileStatus::Ok);
    EXPECT_EQ(loaded.m_userPwd, "s3cret-proxy");
    EXPECT_EQ(loaded.m_NetType, 2);
}

// The desktop keyring where none runs (the test has no session bus): the
// password is not remembered, the caller learns why, and it lands nowhere
// on disk, neither in the settings nor in a plain-text fallback.
TEST(DesktopKeyring, WithoutKeyringThePasswordIsWrittenNowhere)
{
    // Must come before MakeKeyringBackend, since the keyring client relies on an application
    // object.
    EnsureApplication();
    const QString folder = FreshTestFolder();
    PasswordKeeper keeper(MakeKeyringBackend());
    ProfileStore store(folder);
    // Starts as Ok so that Save has to report the keyring's failure. The profile itself must still
    // be saved with ProfileStatus::Ok: the two results are independent.
    SecretStatus secret = SecretStatus::Ok;
    ASSERT_EQ(SampleLogin(QStringLiteral("n0-keyring-pw")).Save(store, keeper, &secret), ProfileStatus::Ok);
    EXPECT_NE(secret, SecretStatus::Ok);
    EXPECT_TRUE(keeper.TakeNoKeyringNotice());

    LoginInfo loaded;
    ASSERT_EQ(LoginInfo::Load(store, keeper, loaded, &secret), ProfileStatus::Ok);
    EXPECT_NE(secret, SecretStatus::Ok);
    EXPECT_TRUE(loaded.password.isEmpty());
    // The user's choice to remember survives in the file even though the password could not be
    // kept.
    EXPECT_TRUE(loaded.isrecordpwd);

    // Searches the whole test home rather than just this test's folder, in case a fallback file is
    // put elsewhere.
    EXPECT_TRUE(FilesHolding(qEnvironmentVariable("TESSALY_HOME"), "n0-keyring-pw").isEmpty());
    const QString home = qEnvironmentVariable("HOME");
    // Only a home folder made for the tests is searched; a developer's real one would be slow to
    // walk and is no part of the test.
    if (!home.isEmpty() && home.contains(QLatin1String("test-home")))
        EXPECT_TRUE(FilesHolding(home, "n0-keyring-pw").isEmpty());
}

} // namespace
