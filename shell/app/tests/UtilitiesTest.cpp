/*
 * Checks the application object's static helpers for files, text splitting, formatting, bandwidth,
 * locale, text width, menus and the program folder. The helpers are called without a CMeetingApp
 * instance, and most tests run a table of inputs with the index or text printed on failure. Tests
 * that measure text, build menus or ask for the program folder call EnsureApplication first,
 * because Qt needs its application object for these.
 */
#include "CMeetingApp.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace {

TEST(FileTests, OnlyRegularFilesExist)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.bin"));
    {
        // The inner block closes the file, so its five bytes are written out before the size is
        // read.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("12345");
    }
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // The link leads to a folder, so it must not pass for a file.
    QFile::link(dir.filePath(QStringLiteral("folder")), dir.filePath(QStringLiteral("link")));

    const struct
    {
        QString path;
        bool exists;
        // -1 stands for a path that is no regular file, while an empty path gives 0.
        int64_t size;
    } cases[] = {
        {file, true, 5},
        {dir.filePath(QStringLiteral("folder")), false, -1},
        {dir.filePath(QStringLiteral("link")), false, -1},
        {dir.filePath(QStringLiteral("missing")), false, -1},
        {dir.filePath(QStringLiteral("*")), false, -1},
        {QString(), false, 0},
    };
    for (const auto& c : cases) {
        // Wildcards are not expanded: "*" finds nothing although a.bin lies in the folder.
        EXPECT_EQ(CMeetingApp::FileExists(c.path), c.exists) << c.path.toStdString();
        EXPECT_EQ(CMeetingApp::GetFileSize64(c.path), c.size) << c.path.toStdString();
    }
}

TEST(SplitString, SkipsOrFillsEmptyPieces)
{
    const struct
    {
        const char* text;
        // Each character is a delimiter by itself, so "/:" cuts "h:p/x" at both places.
        const char* delimiters;
        // When false, empty pieces become the filler "-": "a//b/" gives a, -, b, -, the last one
        // for the empty end after the final slash.
        bool skip;
        QStringList pieces;
    } cases[] = {
        {"a//b/", "/", true, {"a", "b"}},
        {"a//b/", "/", false, {"a", "-", "b", "-"}},
        {"", "/", false, {"-"}},
        {"", "/", true, {}},
        {"h:p/x", "/:", true, {"h", "p", "x"}},
        {"/a", "/", false, {"-", "a"}},
    };
    for (const auto& c : cases) {
        // The list starts with an entry because SplitString appends and must leave earlier pieces
        // in place.
        QStringList pieces{QStringLiteral("kept")};
        CMeetingApp::SplitString(QString::fromUtf8(c.text), QString::fromUtf8(c.delimiters), pieces, c.skip,
                                 QStringLiteral("-"));
        EXPECT_EQ(pieces, QStringList{QStringLiteral("kept")} + c.pieces) << c.text;
    }
}

TEST(SplitStdString, KeepsEmptyPiecesAndTheRest)
{
    // Three commas give four pieces, as n delimiters always make n+1; an empty text is one empty
    // piece.
    EXPECT_EQ(CMeetingApp::SplitStdString("a,,b,", ','), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(CMeetingApp::SplitStdString("", ','), (std::vector<std::string>{""}));
    EXPECT_EQ(CMeetingApp::SplitStdString("abc", ','), (std::vector<std::string>{"abc"}));
}

TEST(Formatting, DurationsAndNumbers)
{
    const struct
    {
        // 3725 is 1*3600 + 2*60 + 5, so 1:02:05. Hours are not padded, and a negative time shows
        // as zero.
        int seconds;
        const char* text;
    } cases[] = {{0, "0:00:00"},   {59, "0:00:59"},    {3600, "1:00:00"},
                 {3725, "1:02:05"}, {36000, "10:00:00"}, {-5, "0:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(CMeetingApp::FormatDuration(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    EXPECT_EQ(CMeetingApp::IntToString(-42), QStringLiteral("-42"));
    EXPECT_EQ(CMeetingApp::FormatString("%s-%d", "liveA", 7), "liveA-7");
    // Output is cut at 4095 characters, here from 5000.
    EXPECT_EQ(CMeetingApp::FormatString("%s", std::string(5000, 'x').c_str()).size(), 4095u);
}

TEST(Bandwidth, ChoicesMapToKbpsAndLargerValuesPassThrough)
{
    const struct
    {
        // 1 to 10 choose a list entry; 11 and above are taken as kbit/s already, and negative
        // values give 0.
        int index;
        int kbps;
    } cases[] = {{0, 0},     {1, 56},     {2, 128},   {3, 256},   {4, 384},   {5, 512},   {6, 1024},
                 {7, 1536},  {8, 2048},   {9, 3072},  {10, 4096}, {11, 11},   {512, 512}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CMeetingApp::BandwidthToKbps(c.index), c.kbps) << c.index;
}

TEST(Locale, IsOneOfTheFourLanguages)
{
    const QString name = CMeetingApp::GetLocaleName();
    // The machine's language is not fixed for the test, so each of the four is accepted.
    EXPECT_TRUE(QStringList({"zh_CN", "zh_TW", "ja_JP", "en_US"}).contains(name)) << name.toStdString();
}

TEST(TextWidth, EmptyTextIsTheMargin)
{
    EnsureApplication();
    // Empty text adds no width, so 12 is the margin alone, and the flag adds 20 more. A null
    // widget is allowed.
    EXPECT_EQ(CMeetingApp::GetTextWidth(nullptr, QString(), false), 12);
    EXPECT_EQ(CMeetingApp::GetTextWidth(nullptr, QString(), true), 32);
    EXPECT_GT(CMeetingApp::GetTextWidth(nullptr, QStringLiteral("Login"), false), 12);
}

TEST(MenuCheck, TogglesByCommandIdAlsoInSubmenus)
{
    EnsureApplication();
    QMenu menu;
    QMenu* sub = menu.addMenu(QStringLiteral("sub"));
    // The command ID travels in the action's data, which is where ToggleMenuCheck finds it.
    sub->addAction(QStringLiteral("item"))->setData(32971);
    EXPECT_FALSE(CMeetingApp::ToggleMenuCheck(&menu, 32971)); // was unchecked, now checked
    EXPECT_TRUE(sub->actions().front()->isChecked());
    EXPECT_TRUE(CMeetingApp::ToggleMenuCheck(&menu, 32971));
    EXPECT_FALSE(sub->actions().front()->isChecked());
    // An unknown ID and a null menu also return false, so false alone does not tell that an item
    // was unchecked before.
    EXPECT_FALSE(CMeetingApp::ToggleMenuCheck(&menu, 1));
    EXPECT_FALSE(CMeetingApp::ToggleMenuCheck(nullptr, 1));
}

TEST(AppPath, IsTheProgramFolder)
{
    EnsureApplication();
    EXPECT_EQ(CMeetingApp::GetAppPath(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(CMeetingApp::GetAppPath().endsWith(QLatin1Char('/')));
}

} // namespace
