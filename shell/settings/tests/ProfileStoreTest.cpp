/*
 * Checks that ProfileStore writes a value to a named file in one folder and gets the same value
 * back, or reports why not. Several tests go through Save and then Load; others plant raw bytes
 * with WriteRaw to imitate files that Save would not produce. Where a load is meant to fail, the
 * output variable often starts with a value such as 5, so that reading null afterwards proves it
 * was reset.
 */
#include "ProfileStore.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

class ProfileStoreTest : public testing::Test
{
protected:
    // Only the parent folder is created here. Profiles itself does not exist yet, so Save has to
    // make it, and WriteRaw makes it for itself.
    void SetUp() override { m_folder = FreshTestFolder() + QStringLiteral("/Profiles"); }

    void WriteRaw(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(m_folder);
        QFile file(m_folder + QLatin1Char('/') + name);
        // A fatal assertion inside a helper returns from the helper only; the calling test carries
        // on, already marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Mixes a string, a number, a flag and a long string, so that a round trip covers several
    // value types and a size above 5000 bytes.
    static AMFVariant Sample()
    {
        AMFVariant value = AMFVariant::MakeObject();
        value["webip"] = "meet.example";
        value["serverid"] = 3;
        value["isrecordpwd"] = true;
        value["long"] = std::string(5000, 'x'); // well past the old 1024-byte cut
        return value;
    }

    QString m_folder;
};

TEST_F(ProfileStoreTest, SavedValueLoadsBackEqualAndWhole)
{
    ProfileStore store(m_folder);
    ASSERT_EQ(store.Save(QStringLiteral("a.txt"), Sample()), ProfileStatus::Ok);
    AMFVariant loaded;
    ASSERT_EQ(store.Load(QStringLiteral("a.txt"), loaded), ProfileStatus::Ok);
    EXPECT_EQ(loaded, Sample());
}

TEST_F(ProfileStoreTest, SecondSaveReplacesTheFirstAndLeavesNoTemporaryFile)
{
    ProfileStore store(m_folder);
    ASSERT_EQ(store.Save(QStringLiteral("a.txt"), Sample()), ProfileStatus::Ok);
    // The second value is far shorter than the first, so bytes left over from the first save would
    // make the load fail.
    ASSERT_EQ(store.Save(QStringLiteral("a.txt"), AMFVariant(7)), ProfileStatus::Ok);
    AMFVariant loaded;
    ASSERT_EQ(store.Load(QStringLiteral("a.txt"), loaded), ProfileStatus::Ok);
    EXPECT_EQ(loaded, AMFVariant(7));
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

TEST_F(ProfileStoreTest, FolderIsMadeOnSave)
{
    // Neither Profiles nor the folder below it exists at this point, so Save has to create both
    // levels.
    ProfileStore store(m_folder + QStringLiteral("/deeper"));
    EXPECT_EQ(store.Save(QStringLiteral("a.txt"), Sample()), ProfileStatus::Ok);
}

TEST_F(ProfileStoreTest, NeverSavedReadsAsNull)
{
    AMFVariant loaded(5);
    EXPECT_EQ(ProfileStore(m_folder).Load(QStringLiteral("never.txt"), loaded), ProfileStatus::Missing);
    EXPECT_EQ(loaded, AMFVariant());
}

TEST_F(ProfileStoreTest, DamagedFilesAreReportedAndIgnoredWhole)
{
    const std::string good = Sample().Serialize();
    // Each case must be refused as a whole, with no partly read value handed out. The last one
    // passes its length of 3 explicitly because a plain C string would end at the embedded zero
    // byte.
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut in half", QByteArray::fromStdString(good.substr(0, good.size() / 2))},
        {"cut at the old 1024-byte limit", QByteArray::fromStdString(good.substr(0, 1024))},
        {"trailing bytes", QByteArray::fromStdString(good) + "junk"},
        {"text", QByteArray("webip=meet.example\n")},
        {"unknown marker", QByteArray("\x7f\x00\x01", 3)},
    };
    for (const auto& c : cases) {
        WriteRaw(QStringLiteral("bad.txt"), c.bytes);
        AMFVariant loaded(5);
        EXPECT_EQ(ProfileStore(m_folder).Load(QStringLiteral("bad.txt"), loaded), ProfileStatus::Damaged) << c.what;
        EXPECT_EQ(loaded, AMFVariant()) << c.what;
    }
}

TEST_F(ProfileStoreTest, OversizedFileIsNotRead)
{
    // One byte above the limit, the smallest size that must be refused. The status has to be
    // TooLarge and not Damaged, so size is judged apart from content.
    WriteRaw(QStringLiteral("big.txt"), QByteArray(ProfileStore::kMaxFileSize + 1, '\x05'));
    AMFVariant loaded(5);
    EXPECT_EQ(ProfileStore(m_folder).Load(QStringLiteral("big.txt"), loaded), ProfileStatus::TooLarge);
    EXPECT_EQ(loaded, AMFVariant());
}

TEST_F(ProfileStoreTest, AFolderInPlaceOfTheFileIsUnreadable)
{
    // Creates a directory that carries the profile's name, so the path exists but can be neither
    // read nor replaced as a file.
    QDir().mkpath(m_folder + QStringLiteral("/dir.txt"));
    AMFVariant loaded;
    EXPECT_EQ(ProfileStore(m_folder).Load(QStringLiteral("dir.txt"), loaded), ProfileStatus::Unreadable);
    EXPECT_EQ(ProfileStore(m_folder).Save(QStringLiteral("dir.txt"), Sample()), ProfileStatus::WriteFailed);
}

TEST_F(ProfileStoreTest, NamesOutsideTheFolderAreRefused)
{
    ProfileStore store(m_folder);
    // Covers the empty name, the dot names, both kinds of slash and an absolute path. Even
    // "sub/a.txt", which would stay inside the folder, is refused: a name must be a single plain
    // component.
    for (const char* name : {"", ".", "..", "../escape.txt", "sub/a.txt", "..\\a.txt", "/etc/passwd"}) {
        AMFVariant loaded;
        EXPECT_EQ(store.Save(QString::fromUtf8(name), Sample()), ProfileStatus::BadName) << name;
        EXPECT_EQ(store.Load(QString::fromUtf8(name), loaded), ProfileStatus::BadName) << name;
    }
    EXPECT_FALSE(QFile::exists(m_folder + QStringLiteral("/../escape.txt")));
}

TEST_F(ProfileStoreTest, RecordsAreObjectsOnly)
{
    ProfileStore store(m_folder);
    // Save takes any value, and it is LoadRecord that insists on an object. A stored null counts
    // as Missing, just like a file that was never saved, while a number or a string is Damaged.
    const struct
    {
        AMFVariant stored;
        ProfileStatus status;
    } cases[] = {
        {AMFVariant(), ProfileStatus::Missing},
        {AMFVariant(3), ProfileStatus::Damaged},
        {AMFVariant("text"), ProfileStatus::Damaged},
        {Sample(), ProfileStatus::Ok},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(store.Save(QStringLiteral("r.txt"), c.stored), ProfileStatus::Ok);
        AMFVariant record;
        EXPECT_EQ(store.LoadRecord(QStringLiteral("r.txt"), record), c.status) << c.stored.ToString();
        EXPECT_EQ(record, c.status == ProfileStatus::Ok ? c.stored : AMFVariant());
    }
}

} // namespace
