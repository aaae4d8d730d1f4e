/*
 * Exercises the registry in two layers: RegistryKey as an in-memory tree with its JSON form, and
 * ComRegistry as the file that stores such a tree. The file tests write bytes directly, then look
 * at what Read returns and what Damaged says afterwards. Update is checked for recovery from a
 * damaged file, for a folder that cannot be created and for several processes writing at once.
 * Each file test works in its own TempDir.
 */
#include "ComRegistry.h"
#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QString PathIn(const TempDir& dir, const char* name)
{
    return QString::fromStdString(dir.File(name).string());
}

// A failed ASSERT leaves only this helper, not the calling test. The file is closed when the
// helper returns, so the bytes are on hand for the next read.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(RegistryKeyTest, PathsCreateFindAndRemoveWithoutRegardToCase)
{
    RegistryKey root;
    // Mixes both separators in one path; the lookups below use only slashes and must reach the
    // same key. The empty name is an ordinary value name here.
    root.Create(QStringLiteral("CLSID\\{ABC}/InprocServer32")).SetValue(QString(), QStringLiteral("/lib/x.so"));
    ASSERT_NE(root.Find(QStringLiteral("clsid/{abc}/inprocserver32")), nullptr);
    EXPECT_EQ(root.Find(QStringLiteral("CLSID/{ABC}/InprocServer32"))->Value(QString()).toString(),
              QStringLiteral("/lib/x.so"));
    EXPECT_EQ(root.Find(QStringLiteral("CLSID/{ABD}")), nullptr);
    // {ABC} was created only as a step on the way to InprocServer32, yet it exists as a key and
    // answers undefined for a value it lacks.
    EXPECT_TRUE(root.Find(QStringLiteral("CLSID/{ABC}"))->Value(QStringLiteral("missing")).isUndefined());
    // Removing a key takes its subkeys with it, and a second removal finds nothing and returns
    // false.
    EXPECT_TRUE(root.Remove(QStringLiteral("CLSID/{abc}")));
    EXPECT_EQ(root.Find(QStringLiteral("CLSID/{ABC}/InprocServer32")), nullptr);
    EXPECT_FALSE(root.Remove(QStringLiteral("CLSID/{abc}")));
}

TEST(RegistryKeyTest, JsonRoundTripKeepsTextAndNumbers)
{
    RegistryKey root;
    RegistryKey& key = root.Create(QStringLiteral("Filter/{X}"));
    key.SetValue(QStringLiteral("FriendlyName"), QStringLiteral("Name"));
    key.SetValue(QStringLiteral("Merit"), 0x200000);
    // The test looks for this value only after the round trip, so it does not matter at which
    // stage the boolean is dropped.
    key.SetValue(QStringLiteral("Ignored"), QJsonValue(true)); // not a registry type
    RegistryKey copy;
    ASSERT_TRUE(copy.FromJson(root.ToJson()));
    const RegistryKey* read = copy.Find(QStringLiteral("Filter/{X}"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Value(QStringLiteral("FriendlyName")).toString(), QStringLiteral("Name"));
    EXPECT_EQ(read->Value(QStringLiteral("Merit")).toInteger(), 0x200000);
    EXPECT_TRUE(read->Value(QStringLiteral("Ignored")).isUndefined());
}

TEST(ComRegistryTest, MissingFileIsEmptyAndDamagedFilesReadAsEmpty)
{
    TempDir dir;
    ComRegistry registry(PathIn(dir, "registry.json"));
    EXPECT_TRUE(registry.Read().Empty());
    EXPECT_FALSE(registry.Damaged());

    const char* damaged[] = {
        "{\"keys\": {\"CLSID\": {\"values\": {\"\": \"/x.so\"}}}",   // cut short
        "[1, 2]",                                                   // not an object
        "{\"keys\": {\"A\": {\"values\": {\"v\": [1]}}}}",          // value of no registry type
        "{\"keys\": {\"A/B\": {}}}",                                // a name holding a separator
        "{\"keys\": {\"A\": {}}, \"other\": {}}",                   // unknown member
        "{\"keys\": {\"A\": {\"values\": {\"v\": 1}}, \"B\": 7}}", // good key beside a bad one
    };
    for (const char* text : damaged) {
        WriteFile(registry.Path(), text);
        // Read comes before Damaged because the flag describes the outcome of a read: it was false
        // above, when the file was merely absent.
        EXPECT_TRUE(registry.Read().Empty()) << text; // never half-applied
        EXPECT_TRUE(registry.Damaged()) << text;
    }
}

TEST(ComRegistryTest, UpdateOfDamagedFileKeepsACopyAndStartsAfresh)
{
    TempDir dir;
    ComRegistry registry(PathIn(dir, "registry.json"));
    WriteFile(registry.Path(), "{ damaged");
    ASSERT_EQ(registry.Update([](RegistryKey& root) { root.Create(QStringLiteral("A")).SetValue(QString(), 1); }),
              S_OK);
    const RegistryKey root = registry.Read();
    EXPECT_FALSE(registry.Damaged());
    ASSERT_NE(root.Find(QStringLiteral("A")), nullptr);
    QFile kept(registry.Path() + QStringLiteral(".damaged"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy must hold the old bytes exactly, so that the contents can still be recovered by
    // hand.
    EXPECT_EQ(kept.readAll(), QByteArray("{ damaged"));
}

TEST(ComRegistryTest, UpdateFailsCleanlyWhenTheFolderCannotBeMade)
{
    TempDir dir;
    WriteFile(PathIn(dir, "file"), "x");
    // A regular file stands where a folder is needed, so creating the path fails whatever the
    // user's permissions are.
    ComRegistry registry(PathIn(dir, "file") + QStringLiteral("/sub/registry.json"));
    EXPECT_EQ(registry.Update([](RegistryKey&) {}), REGDB_E_WRITEREGDB);
}

TEST(ComRegistryTest, TwoProcessesRegisteringAtOnceLoseNoKey)
{
    TempDir dir;
    const QString path = PathIn(dir, "registry.json");
    constexpr int kWriters = 3;
    constexpr int kKeysEach = 25;
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Opened after the fork, so each child has a registry object of its own and shares
            // only the path with the others.
            ComRegistry registry(path);
            int failures = 0;
            for (int i = 0; i < kKeysEach; ++i) {
                const QString key = QStringLiteral("W%1/K%2").arg(writer).arg(i);
                // An update reads, changes and writes the whole tree. Without exclusion between
                // processes, two overlapping updates would drop one another's keys.
                if (registry.Update([&](RegistryKey& root) { root.Create(key).SetValue(QString(), i); }) != S_OK)
                    ++failures;
            }
            // Leaves without running destructors or the remaining tests; the child's copy of
            // TempDir must not clean up the folder that its siblings still use.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // All writers have to be finished before the final read, which expects 3 * 25 = 75 keys.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ComRegistry registry(path);
    const RegistryKey root = registry.Read();
    EXPECT_FALSE(registry.Damaged());
    for (int writer = 0; writer < kWriters; ++writer)
        for (int i = 0; i < kKeysEach; ++i)
            EXPECT_NE(root.Find(QStringLiteral("W%1/K%2").arg(writer).arg(i)), nullptr) << writer << " " << i;
}

} // namespace
