// The editor's import: one block of UTF-8 and the title a file gives.
#include "VoteImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because ASSERT returns without a value and so works only in void functions. The file
// is closed, and its bytes written out, when the QFile goes out of scope.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The first three bytes are the UTF-8 byte order mark, which must not appear in the text. The CR
// LF breaks stay as they are.
TEST(VoteImport, ReadsUtf8)
{
    QTemporaryDir dir;
    QString text;
    ASSERT_EQ(VoteImport::ReadBlock(WriteFile(dir, "a.txt", "\xEF\xBB\xBF午饭？\r\n面条\r\n"), text), VoteImport::Result::Ok);
    EXPECT_EQ(text, QStringLiteral(u"午饭？\r\n面条\r\n"));
}

TEST(VoteImport, LongFileIsCutAtTheBlockWithoutAHalfCharacter)
{
    QTemporaryDir dir;
    // Two ASCII bytes first, so a three-byte character straddles the block end.
    QByteArray bytes = "xy";
    while (bytes.size() < VoteImport::kBlockBytes + 10)
        bytes += "票";
    QString text;
    ASSERT_EQ(VoteImport::ReadBlock(WriteFile(dir, "long.txt", bytes), text), VoteImport::Result::Ok);
    static_assert((VoteImport::kBlockBytes - 2) % 3 != 0);
    // Each of these characters is one UTF-16 unit. With a block of 12 bytes the text would be 2 +
    // 10 / 3 = 5 units, and the odd last byte would be dropped.
    EXPECT_EQ(text.size(), 2 + (VoteImport::kBlockBytes - 2) / 3);
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
}

// A failed read must leave the caller's text untouched.
TEST(VoteImport, MissingFileFails)
{
    QString text = QStringLiteral("kept");
    EXPECT_EQ(VoteImport::ReadBlock(QStringLiteral("/nonexistent/none.txt"), text), VoteImport::Result::OpenFailed);
    EXPECT_EQ(text, QStringLiteral("kept"));
}

// Each ".txt" is removed wherever it stands, but other parts after a dot stay: "a.txt.b.txt" gives
// "a.b".
TEST(VoteImport, TitleDropsEveryDotExtension)
{
    EXPECT_EQ(VoteImport::TitleOf(QStringLiteral("/tmp/Poll.txt")), QStringLiteral("Poll"));
    EXPECT_EQ(VoteImport::TitleOf(QStringLiteral("/tmp/a.txt.b.txt")), QStringLiteral("a.b"));
    EXPECT_EQ(VoteImport::TitleOf(QStringLiteral("/tmp/plain")), QStringLiteral("plain"));
}

} // namespace
