// Removing a file beside the event loop: its name goes at once, as with
// QFile::remove, and the descriptor that kept its blocks is closed soon after.

#include "FileRemover.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

void Write(const QString& path, qint64 bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(bytes, 'x')), bytes);
}

TEST(FileRemover, RemovesAsQFileDoesAndLetsTheBlocksGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString large = dir.filePath("large.bin");
    const QString target = dir.filePath("target.bin");
    const QString link = dir.filePath("link.bin");
    const QString folder = dir.filePath("folder");
    Write(large, 8 << 20);
    Write(target, 10);
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(QDir().mkpath(folder));
    const int before = OpenDescriptors();

    struct Case {
        QString path;
        bool removed;
    };
    const Case cases[] = {
        {large, true},
        {link, true}, // the link, not what it names
        {dir.filePath("missing.bin"), false},
        {folder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(FileRemover::Remove(c.path), c.removed);
        EXPECT_EQ(QFileInfo::exists(c.path), c.path == folder);
    }
    EXPECT_TRUE(QFile::exists(target));

    // Hundreds at once: none of their descriptors stays open.
    for (int i = 0; i < 300; ++i) {
        const QString path = dir.filePath(QStringLiteral("many-%1").arg(i));
        Write(path, 4096);
        ASSERT_TRUE(FileRemover::Remove(path));
    }
    const QDeadlineTimer deadline(5000);
    while (OpenDescriptors() > before && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_LE(OpenDescriptors(), before);
}

} // namespace
