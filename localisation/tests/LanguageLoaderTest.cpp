/*
 * Runs the loader against language files written into a temporary program folder, then reads the
 * global entries to see what arrived. Each fixture test starts from a cleared table, writes one or
 * more files and loads a locale by name; the return value tells whether a file was there, the
 * entries tell what was read. The later tests cover the environment variable, reading from a
 * second thread during switches, and the plain functions that pick a folder, a locale name and a
 * file name.
 */
#include "LanguageLoader.h"
#include "LanguageTexts.h"
#include "ShippedLocales.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {

// A program folder of our own, with language files written per case.
class LanguageLoaderTest : public testing::Test
{
protected:
    // The table is program-wide and outlives a test, so texts loaded by an earlier test in the
    // same process would otherwise still be there and could let a check pass by accident.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("MeetingLanguage")));
        LoadLanguage(QStringLiteral("en_US"), m_folder.path()); // no file yet: clears the table
    }

    QString FilePath(const char* fileName) const
    {
        return m_folder.path() + QStringLiteral("/MeetingLanguage/") + QString::fromLatin1(fileName);
    }

    // Truncation makes a second Write to the same name replace the whole file, which the tests
    // that loop over several bodies depend on. The body is stored as UTF-8.
    void Write(const char* fileName, const QString& body) const
    {
        QFile file(FilePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body.toUtf8());
    }

    // A file holding every key, each text "<prefix> <key>".
    void WriteFull(const char* fileName, const QString& prefix) const
    {
        QString body = QStringLiteral("; UTF-8\n[MeetingDlg]\n");
        for (const LanguageKey& key : kLanguageKeys) {
            // The file carries the bare name while the loader looks up the key with its trailing
            // blanks, so a full load also proves that those blanks do not matter. Only
            // kLanguageKeys is written here; the keys in kOwnLanguageKeys stay absent.
            const QString name = QString::fromLatin1(key.key).trimmed();
            body += name + u'=' + prefix + u' ' + name + u'\n';
        }
        Write(fileName, body);
    }

    int Load(const char* locale) const
    {
        return LoadLanguage(QString::fromLatin1(locale), m_folder.path());
    }

    // Googletest builds a new fixture for each test, so each gets its own folder, which is deleted
    // again with the fixture.
    QTemporaryDir m_folder;
};

TEST_F(LanguageLoaderTest, FillsEveryEntryFromItsKey)
{
    WriteFull("Language_EN.ini", QStringLiteral("en"));
    EXPECT_EQ(Load("en_US"), 1);
    for (const LanguageKey& key : kLanguageKeys)
        EXPECT_EQ(*key.entry, QStringLiteral("en ") + QString::fromLatin1(key.key).trimmed()) << key.key;
    // A file without our own keys leaves their texts empty.
    EXPECT_TRUE(g_strVoteGetFailed.isEmpty());
    EXPECT_TRUE(g_strVoteUpdateFailed.isEmpty());
}

TEST_F(LanguageLoaderTest, OwnKeysFillTheVoteFailureTexts)
{
    // The first key is in lower case with blanks around the equals sign, the second is spelled as
    // in kOwnLanguageKeys; both must be found.
    Write("Language_CN.ini", QStringLiteral("; UTF-8\n[MeetingDlg]\nvote_getinfo_failed = get\nVOTE_Update_Failed=update\n"));
    EXPECT_EQ(Load("zh_CN"), 1);
    EXPECT_EQ(g_strVoteGetFailed, QStringLiteral("get"));
    EXPECT_EQ(g_strVoteUpdateFailed, QStringLiteral("update"));
    // Loading another language replaces them like every other text.
    WriteFull("Language_EN.ini", QStringLiteral("en"));
    EXPECT_EQ(Load("en_US"), 1);
    EXPECT_TRUE(g_strVoteGetFailed.isEmpty());
}

TEST_F(LanguageLoaderTest, EmptiesExactlyTheKeysAFileLacks)
{
    WriteFull("Language_EN.ini", QStringLiteral("en"));
    ASSERT_EQ(Load("en_US"), 1);
    // Only two keys are present, one from the first share and one from the end of the third, so
    // all three shares must clear what the English file had filled.
    Write("Language_CN.ini", QStringLiteral("[MeetingDlg]\nMRC_alert_ok=确定\nCatchScreen_Cursel=光标\n"));
    EXPECT_EQ(Load("zh_CN"), 1);
    for (const LanguageKey& key : kLanguageKeys) {
        if (key.entry == &g_MRC_alert_ok || key.entry == &g_CatchScreen_Cursel)
            continue;
        EXPECT_TRUE(key.entry->isEmpty()) << "kept from the previous language: " << key.key;
    }
    EXPECT_EQ(g_MRC_alert_ok, QStringLiteral("确定"));
    EXPECT_EQ(g_CatchScreen_Cursel, QStringLiteral("光标"));
}

TEST_F(LanguageLoaderTest, SwitchToAMissingFileEmptiesEverything)
{
    WriteFull("Language_EN.ini", QStringLiteral("en"));
    ASSERT_EQ(Load("en_US"), 1);
    // 0 reports the missing file, yet the load still runs and replaces the English texts with
    // empty ones; a caller cannot take 0 to mean that the old language was kept.
    EXPECT_EQ(Load("zh_TW"), 0);
    for (const LanguageKey& key : kLanguageKeys)
        EXPECT_TRUE(key.entry->isEmpty()) << key.key;
}

TEST_F(LanguageLoaderTest, SameLanguageAgainGivesTheSameTexts)
{
    WriteFull("Language_TW.ini", QStringLiteral("tw"));
    ASSERT_EQ(Load("zh_TW"), 1);
    // These are copies of the strings, not pointers to the entries, because the second load writes
    // to the same entries.
    std::vector<QString> first;
    for (const LanguageKey& key : kLanguageKeys)
        first.push_back(*key.entry);
    EXPECT_EQ(Load("zh_TW"), 1);
    for (std::size_t i = 0; i < kLanguageKeys.size(); ++i)
        EXPECT_EQ(*kLanguageKeys[i].entry, first[i]) << kLanguageKeys[i].key;
}

TEST_F(LanguageLoaderTest, EachLocaleLoadsItsOwnFile)
{
    // Each text begins with the name of its own file, and all files exist before the first load. A
    // wrong choice of file therefore shows up as a wrong prefix and not merely as an empty text.
    for (const ShippedLocale& item : kShippedLocales)
        WriteFull(item.file, QString::fromLatin1(item.file));
    for (const ShippedLocale& item : kShippedLocales) {
        EXPECT_EQ(Load(item.locale), 1) << item.locale;
        EXPECT_EQ(g_AC_title, QString::fromLatin1(item.file) + QStringLiteral(" AC_title")) << item.locale;
    }
}

TEST_F(LanguageLoaderTest, LocaleWithoutAFileLeavesTheTableEmpty)
{
    WriteFull("Language_EN.ini", QStringLiteral("en"));
    // Names compare exactly; none of these picks a file.
    for (const char* locale : {"en_GB", "EN_us", "zh_HK", "", "en_US "}) {
        // Refills the table on every round; otherwise the entry would still be empty from the
        // previous name and the check below would prove nothing.
        ASSERT_EQ(Load("en_US"), 1);
        EXPECT_EQ(Load(locale), 0) << locale;
        EXPECT_TRUE(g_AC_title.isEmpty()) << locale;
    }
}

TEST_F(LanguageLoaderTest, DirectoryInPlaceOfTheFileIsNotALanguage)
{
    // Creates a folder with the name of the language file. The path exists, but LoadLanguage asks
    // for a regular file and so returns 0.
    ASSERT_TRUE(QDir().mkpath(FilePath("Language_JP.ini")));
    EXPECT_EQ(Load("ja_JP"), 0);
}

TEST_F(LanguageLoaderTest, KeysMatchWhateverTheirCaseAndBlanks)
{
    // BannerTitle is passed to the lookup with two trailing blanks.
    const char* const lines[] = {
        "BannerTitle=Banner",
        "bannertitle=Banner",
        "  BANNERTITLE   =   Banner  ",
    };
    for (const char* line : lines) {
        // The section name is in lower case as well, so each round also checks that sections match
        // without regard to case.
        Write("Language_EN.ini", QStringLiteral("[meetingdlg]\n") + QString::fromLatin1(line) + u'\n');
        ASSERT_EQ(Load("en_US"), 1);
        EXPECT_EQ(g_BannerTitle, QStringLiteral("Banner")) << line;
    }
}

TEST_F(LanguageLoaderTest, LineBreakEscapeOnlyInTheTwoVoteTexts)
{
    struct Case {
        const char* key;
        const QString* entry;
        QString expected;
    };
    // The file holds the escape as four plain characters, written "\\r\\n" in the source. The two
    // vote texts must come out with a real carriage return and line feed, the other two with the
    // four characters untouched.
    const Case cases[] = {
        {"Vote_Tip", &g_Vote_Tip, QStringLiteral("first\r\nsecond\r\nthird")},
        {"Vote_Content", &g_Vote_Content, QStringLiteral("first\r\nsecond\r\nthird")},
        {"MRC_AlertMessage", &g_MRC_AlertMessage, QStringLiteral("first\\r\\nsecond\\r\\nthird")},
        {"Vote_Title", &g_Vote_Title, QStringLiteral("first\\r\\nsecond\\r\\nthird")},
    };
    QString body = QStringLiteral("[MeetingDlg]\n");
    for (const Case& item : cases)
        body += QString::fromLatin1(item.key) + QStringLiteral("=first\\r\\nsecond\\r\\nthird\n");
    Write("Language_EN.ini", body);
    ASSERT_EQ(Load("en_US"), 1);
    for (const Case& item : cases)
        EXPECT_EQ(*item.entry, item.expected) << item.key;
}

TEST_F(LanguageLoaderTest, LongTextsAreCutTo1023Characters)
{
    struct Case {
        int length;
        int expected;
    };
    // Lengths on both sides of the limit: 1023 is kept whole, 1024 loses its last character, and
    // 5000 shows that a much longer text is cut at the same place.
    const Case cases[] = {{1022, 1022}, {1023, 1023}, {1024, 1023}, {5000, 1023}};
    for (const Case& item : cases) {
        // This character is one UTF-16 unit but three bytes in UTF-8, so 1023 of them take 3069
        // bytes in the file. The limit must therefore count characters of the decoded text, not
        // bytes.
        const QString text(item.length, u'話');
        Write("Language_JP.ini", QStringLiteral("[MeetingDlg]\nMRC_AlertMessage=") + text + u'\n');
        ASSERT_EQ(Load("ja_JP"), 1);
        EXPECT_EQ(g_MRC_AlertMessage, text.left(item.expected)) << item.length;
    }
}

TEST_F(LanguageLoaderTest, ReadLanguageTextFollowsTheProfileRules)
{
    // The same key stands in two sections with different texts, so a lookup that ignored the
    // section would return the wrong one.
    Write("Language_EN.ini", QStringLiteral("[MeetingDlg]\nApply=Apply now\n[Other]\nApply=elsewhere\n"));
    const QString path = FilePath("Language_EN.ini");
    EXPECT_EQ(ReadLanguageText(QStringLiteral("meetingDLG"), QStringLiteral("Apply  "), path), QStringLiteral("Apply now"));
    EXPECT_EQ(ReadLanguageText(QStringLiteral("Other"), QStringLiteral("apply"), path), QStringLiteral("elsewhere"));
    EXPECT_TRUE(ReadLanguageText(QStringLiteral("MeetingDlg"), QStringLiteral("Update"), path).isEmpty());
    EXPECT_TRUE(ReadLanguageText(QStringLiteral("Missing"), QStringLiteral("Apply"), path).isEmpty());
    EXPECT_TRUE(ReadLanguageText(QStringLiteral("MeetingDlg"), QStringLiteral("Apply"), FilePath("none.ini")).isEmpty());
}

TEST_F(LanguageLoaderTest, ProgramFolderComesFromTheEnvironmentWhenSet)
{
    WriteFull("Language_CN.ini", QStringLiteral("cn"));
    // The variable is read at each call and applies to the whole process, so it is removed at the
    // end; left set, it would steer later calls of LanguageProgramFolder to a deleted folder.
    qputenv("TESSALY_DATA_DIR", m_folder.path().toUtf8());
    EXPECT_EQ(LanguageProgramFolder(), QDir::cleanPath(m_folder.path()));
    EXPECT_EQ(LoadLanguage(QStringLiteral("zh_CN")), 1);
    EXPECT_EQ(g_AC_title, QStringLiteral("cn AC_title"));
    qunsetenv("TESSALY_DATA_DIR");
}

// This thread plays the UI thread and switches languages while the reader copies one entry through
// UiText. An entry goes straight from its old text to its new one, so the reader may see only the
// two full texts.
TEST_F(LanguageLoaderTest, WorkerThreadCopiesWholeTextsDuringASwitch)
{
    WriteFull("Language_EN.ini", QStringLiteral("en"));
    WriteFull("Language_CN.ini", QStringLiteral("cn"));
    // Must come before the reader starts, which would otherwise count the empty text left by
    // SetUp.
    ASSERT_EQ(Load("en_US"), 1);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            const QString text = UiText(g_APP_SHARE_ALERT);
            if (text != QStringLiteral("en APP_SHARE_ALERT") && text != QStringLiteral("cn APP_SHARE_ALERT"))
                ++torn;
        }
    });
    // Round 0 loads Chinese, round 1 English, and so on, so each of the 20 loads changes the text
    // being read. Nothing here may leave the test early: destroying a thread that has not been
    // joined ends the process.
    for (int round = 0; round < 20; ++round)
        Load(round % 2 ? "en_US" : "zh_CN");
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

TEST(ProgramFolder, BuildTreeFirstThenInstall)
{
    struct Case {
        const char* languageFolder; // where MeetingLanguage/ lies, relative to the root
        const char* expected;
    };
    const Case cases[] = {
        {"bin", "bin"},                     // build tree: beside the executable
        {"share/tessaly", "share/tessaly"}, // install: bin/../share/tessaly
        {nullptr, "bin"},                   // neither: beside the executable, files missing
    };
    for (const Case& item : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        QDir dir(root.path());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("bin")));
        // The third case creates no language folder, so neither place qualifies and the
        // executable's folder is returned as it was given.
        if (item.languageFolder)
            ASSERT_TRUE(dir.mkpath(QString::fromLatin1(item.languageFolder) + QStringLiteral("/MeetingLanguage")));
        // For the install case the function joins <root>/bin with /../share/tessaly and cleans the
        // result to <root>/share/tessaly, hence the cleaned path on the expected side.
        EXPECT_EQ(LanguageProgramFolderFor(dir.filePath(QStringLiteral("bin"))),
                  QDir::cleanPath(dir.filePath(QString::fromLatin1(item.expected))))
            << (item.languageFolder ? item.languageFolder : "none");
    }
}

TEST(LocaleName, KnownNamesStayAndOthersBecomeEnglish)
{
    struct Case {
        const char* system;
        const char* expected;
    };
    // A name is kept only if it has a language file, so a near match such as "zh_HK" goes to
    // English and not to the other Chinese files. The empty name does too.
    const Case cases[] = {
        {"zh_CN", "zh_CN"}, {"zh_TW", "zh_TW"}, {"ja_JP", "ja_JP"}, {"en_US", "en_US"},
        {"zh_HK", "en_US"}, {"en_GB", "en_US"}, {"de_DE", "en_US"}, {"C", "en_US"}, {"", "en_US"},
    };
    for (const Case& item : cases)
        EXPECT_EQ(LocaleNameFor(QString::fromLatin1(item.system)), QString::fromLatin1(item.expected)) << item.system;
}

TEST(LocaleName, FileNamesFollowTheLocale)
{
    // The leading slash belongs to the result, because LoadLanguage appends it to the program
    // folder without adding a separator.
    EXPECT_EQ(LanguageFileForLocale(QStringLiteral("zh_CN")), QStringLiteral("/MeetingLanguage/Language_CN.ini"));
    EXPECT_EQ(LanguageFileForLocale(QStringLiteral("zh_TW")), QStringLiteral("/MeetingLanguage/Language_TW.ini"));
    EXPECT_EQ(LanguageFileForLocale(QStringLiteral("ja_JP")), QStringLiteral("/MeetingLanguage/Language_JP.ini"));
    EXPECT_EQ(LanguageFileForLocale(QStringLiteral("en_US")), QStringLiteral("/MeetingLanguage/Language_EN.ini"));
    // A difference in case is enough for no match; LocaleNameFor takes this empty result as its
    // sign to fall back to "en_US".
    EXPECT_TRUE(LanguageFileForLocale(QStringLiteral("zh_cn")).isEmpty());
}

} // namespace
