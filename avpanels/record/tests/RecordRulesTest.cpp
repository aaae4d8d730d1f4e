/*
 * Checks the rules behind recording: how a target is named and split, whether its folder can be
 * used, what OK does in each mode and which paths may be opened. Path tables are run row by row,
 * with the input text attached to a failure. Cases that need a real disk build it inside a
 * temporary directory that goes away with its test. The tests share no state, so their order does
 * not matter.
 */
#include "RecordAddrRules.h"
#include "RecordPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(RecordPathTest, DefaultNameIsTheMinuteOfOpening)
{
    // The seconds are cut, not rounded: 09:05:59 gives 0905, so two recordings opened within the
    // same minute get the same default name.
    const QDateTime at(QDate(2024, 2, 3), QTime(9, 5, 59));
    EXPECT_EQ(RecordPath::DefaultName(at), QStringLiteral("202402030905.asf"));
    EXPECT_EQ(RecordPath::DefaultFolder(QStringLiteral("/home/ann/.config/tessaly")),
              QStringLiteral("/home/ann/.config/tessaly/Record"));
}

TEST(RecordPathTest, SplitAtTheLastSlash)
{
    // This folder appears in none of the inputs, so a result of /u/Record can come only from the
    // fallback.
    const QString fallback = QStringLiteral("/u/Record");
    const struct
    {
        const char* text;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/home/ann/rec/meeting.asf", "/home/ann/rec", "meeting.asf"},
        {"meeting.asf", "/u/Record", "meeting.asf"}, // no folder: the default one, not the root
        {"/meeting.asf", "", "meeting.asf"},
        {"/home/ann/rec/", "/home/ann/rec", ""},
        {"", "/u/Record", ""},
        {"a\\b.asf", "/u/Record", "a\\b.asf"}, // a backslash is part of a name here
    };
    for (const auto& c : cases) {
        const RecordTarget target = RecordPath::Split(QString::fromUtf8(c.text), fallback);
        EXPECT_EQ(target.folder, QString::fromUtf8(c.folder)) << c.text;
        EXPECT_EQ(target.fileName, QString::fromUtf8(c.name)) << c.text;
    }
}

TEST(RecordPathTest, TheFolderMustBeMadeAndWritable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither a, b nor Record exists yet, so the call has to make the parents as well as the last
    // folder.
    const QString fresh = dir.filePath(QStringLiteral("a/b/Record"));
    EXPECT_TRUE(RecordPath::PrepareFolder(fresh));
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_TRUE(QDir(fresh).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "the probe leaves nothing behind";

    // An ordinary file takes the name here: the path exists without being a folder, and nothing
    // can be created below it either.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(RecordPath::PrepareFolder(dir.filePath(QStringLiteral("plain")))) << "a file is no folder";
    EXPECT_FALSE(RecordPath::PrepareFolder(dir.filePath(QStringLiteral("plain/sub")))) << "cannot be made";
    EXPECT_FALSE(RecordPath::PrepareFolder(QString()));
    // Root is not held back by permission bits, so the locked folder would still be writable and
    // the expectation would fail.
    if (geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkpath(locked));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(RecordPath::PrepareFolder(locked)) << "not writable";
        // The owner's write right comes back before the temporary directory is cleaned up, so the
        // cleanup meets no read-only folder.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(RecordAddrRulesTest, EachModeHasItsOkAction)
{
    EXPECT_EQ(RecordAddr::ForOk(0), RecordAddr::OkAction::OpenRecording);
    EXPECT_EQ(RecordAddr::ForOk(1), RecordAddr::OkAction::SendOtherVote);
    // Modes other than 0 and 1 do nothing; one value on each side of that pair is tested.
    EXPECT_EQ(RecordAddr::ForOk(2), RecordAddr::OkAction::Nothing);
    EXPECT_EQ(RecordAddr::ForOk(-1), RecordAddr::OkAction::Nothing);
}

TEST(RecordAddrRulesTest, OnlyAnExistingRegularFileIsOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("meeting.asf"));
    // The file stays empty: a path is judged by what it names, not by whether it holds a playable
    // recording.
    QFile recording(file);
    ASSERT_TRUE(recording.open(QIODevice::WriteOnly));
    recording.close();
    const struct
    {
        QString path;
        bool open;
    } cases[] = {
        {file, true},
        {dir.path(), false},                                  // a folder
        {dir.filePath(QStringLiteral("missing.asf")), false}, // gone
        {QStringLiteral("meeting.asf"), false},               // relative
        {QStringLiteral("http://example.com/x.asf"), false},
        {QStringLiteral("/usr/bin/env; rm -rf ~"), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordAddr::MayOpenRecording(c.path), c.open) << qPrintable(c.path);
}

} // namespace
