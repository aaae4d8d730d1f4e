// Removing a file beside the event loop: its name goes at once, as with
// QFile::remove, and the descriptor that kept its blocks is closed soon after.

#include "FileRemover.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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

TEST(FileRemover, EmptiesAFileOpenForWritingWhateverItsSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Around the pieces it frees at a time.
    const qint64 sizes[] = {0, 1, 4 << 20, (4 << 20) + 1, (9 << 20) + 123};
    for (const qint64 size : sizes) {
        SCOPED_TRACE(size);
        const QString path = dir.filePath(QStringLiteral("body-%1").arg(size));
        Write(path, size);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        EXPECT_TRUE(FileRemover::Empty(file.handle()));
        file.close();
        EXPECT_EQ(QFileInfo(path).size(), 0);
    }

    // Open only for reading: nothing changes, and it says so.
    const QString kept = dir.filePath("kept.bin");
    Write(kept, 5 << 20);
    const int fd = ::open(QFile::encodeName(kept).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(FileRemover::Empty(fd));
    ::close(fd);
    EXPECT_EQ(QFileInfo(kept).size(), 5 << 20);
}

} // namespace
