// The shipped language files, as copied into the program folder.
#include "IniFile.h"
#include "LanguageLoader.h"
#include "LanguageTexts.h"
#include "ShippedLocales.h"

#include <gtest/gtest.h>

#include <vector>

#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace {


QString ProgramFolder()
{
    return qEnvironmentVariable("TESSALY_BIN_DIR");
}

class LanguageFileTest : public testing::TestWithParam<ShippedLocale>
{
protected:
    void SetUp() override
    {
        m_path = ProgramFolder() + QStringLiteral("/MeetingLanguage/") + QString::fromLatin1(GetParam().file);
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << m_path.toStdString();
        m_bytes = file.readAll();
        ASSERT_TRUE(m_ini.Load(m_path));
    }

    QString m_path;
    QByteArray m_bytes;
    IniFile m_ini;
};

TEST_P(LanguageFileTest, IsUtf8AndSaysSo)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder(m_bytes);
    EXPECT_FALSE(decoder.hasError());
    EXPECT_TRUE(text.startsWith(u';')) << "a comment comes first";
    EXPECT_TRUE(text.section(u'\n', 0, 0).contains(QStringLiteral("UTF-8")));
}

TEST_P(LanguageFileTest, HoldsOnlySectionMeetingDlg)
{
    EXPECT_EQ(m_ini.Sections(), QStringList{QStringLiteral("MeetingDlg")});
}

TEST_P(LanguageFileTest, HasANonEmptyTextForEveryKey)
{
    std::vector<LanguageKey> keys(kLanguageKeys.begin(), kLanguageKeys.end());
    keys.insert(keys.end(), kOwnLanguageKeys.begin(), kOwnLanguageKeys.end());
    for (const LanguageKey& key : keys) {
        const QString name = QString::fromLatin1(key.key);
        EXPECT_TRUE(m_ini.HasKey(QStringLiteral("MeetingDlg"), name)) << "missing " << key.key;
        EXPECT_FALSE(m_ini.GetString(QStringLiteral("MeetingDlg"), name).trimmed().isEmpty()) << "empty " << key.key;
    }
}

TEST_P(LanguageFileTest, HasNoUnknownOrRepeatedKey)
{
    QSet<QString> known;
    for (const LanguageKey& key : kLanguageKeys)
        known.insert(QString::fromLatin1(key.key).trimmed().toLower());
    for (const LanguageKey& key : kOwnLanguageKeys)
        known.insert(QString::fromLatin1(key.key).toLower());
    const QStringList keys = m_ini.Keys(QStringLiteral("MeetingDlg"));
    for (const QString& key : keys)
        EXPECT_TRUE(known.contains(key.toLower())) << "unknown " << key.toStdString();
    // The reader keeps the first of repeated keys, so a repeat would show as a shortfall.
    int lines = 0;
    for (const QByteArray& line : m_bytes.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(';') && !trimmed.startsWith('['))
            ++lines;
    }
    const int expected = static_cast<int>(kLanguageKeyCount + kOwnLanguageKeys.size());
    EXPECT_EQ(keys.size(), expected);
    EXPECT_EQ(lines, expected);
}

TEST_P(LanguageFileTest, CarriesTheLineBreakEscapeOnlyInTheVoteTexts)
{
    for (const LanguageKey& key : kLanguageKeys) {
        if (key.entry == &g_Vote_Tip || key.entry == &g_Vote_Content)
            continue;
        const QString text = m_ini.GetString(QStringLiteral("MeetingDlg"), QString::fromLatin1(key.key));
        EXPECT_FALSE(text.contains(QStringLiteral("\\r\\n"))) << key.key;
    }
}

TEST_P(LanguageFileTest, DoublesEveryAmpersand)
{
    // Tabs, buttons and menu items take a lone "&" as the mark of their access
    // key and hide it; a text shows an ampersand only when it is written "&&".
    for (const LanguageKey& key : kLanguageKeys) {
        QString text = m_ini.GetString(QStringLiteral("MeetingDlg"), QString::fromLatin1(key.key));
        text.remove(QStringLiteral("&&"));
        EXPECT_FALSE(text.contains(u'&')) << key.key;
    }
}

TEST_P(LanguageFileTest, WritesNoTextTheReaderWouldChange)
{
    // The profile rules drop quotes around a whole value; a file quotes a
    // value only to keep blanks at its ends (texts the program joins to
    // others). The reader also cuts at 1023 characters.
    for (const QByteArray& line : m_bytes.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (line.startsWith(';') || equals < 0)
            continue;
        const QString value = QString::fromUtf8(line.mid(equals + 1)).trimmed();
        const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
        if (quoted) {
            const QString inner = value.mid(1, value.size() - 2);
            EXPECT_NE(inner, inner.trimmed()) << "quotes without blanks to keep: " << line.toStdString();
        }
        EXPECT_LT(value.size(), 1024) << line.left(equals).toStdString();
    }
}

// A sign-in that reaches no server tells where the server's address is
// changed: the button of the same dialog, by the name it shows.
TEST_P(LanguageFileTest, LoginFailureNamesTheNetworkSettingsButton)
{
    const QString button = m_ini.GetString(QStringLiteral("MeetingDlg"), QStringLiteral("Caption_MeetingDlg_NetWorkSetting"));
    const QString failure = m_ini.GetString(QStringLiteral("MeetingDlg"), QStringLiteral("LoginDlg_ipalert"));
    ASSERT_FALSE(button.isEmpty());
    EXPECT_TRUE(failure.contains(button)) << failure.toStdString();
}

TEST(ShippedLanguageLoad, EachLocaleFillsTheTableFromItsOwnFile)
{
    QSet<QString> titles;
    for (const ShippedLocale& item : kShippedLocales) {
        ASSERT_EQ(LoadLanguage(QString::fromLatin1(item.locale), ProgramFolder()), 1) << item.locale;
        const QString path = ProgramFolder() + QStringLiteral("/MeetingLanguage/") + QString::fromLatin1(item.file);
        EXPECT_EQ(g_AC_title, ReadLanguageText(QStringLiteral("MeetingDlg"), QStringLiteral("AC_title "), path)) << item.locale;
        titles.insert(g_Caption_MeetingDlg_Caption);
        // Only the two vote texts come out on several lines.
        for (const LanguageKey& key : kLanguageKeys) {
            const bool multiLine = key.entry->contains(u'\n') || key.entry->contains(u'\r');
            if (key.entry == &g_Vote_Tip || key.entry == &g_Vote_Content)
                EXPECT_TRUE(key.entry->contains(QStringLiteral("\r\n"))) << item.locale << ' ' << key.key;
            else
                EXPECT_FALSE(multiLine) << item.locale << ' ' << key.key;
        }
    }
    EXPECT_EQ(titles.size(), 4) << "two locales loaded the same file";
}

// Texts that name a command say what it does, and fixed captions follow the
// language (the Chinese file keeps the original caption).
TEST(ShippedTexts, SayWhatTheirCommandDoes)
{
    struct Case
    {
        const char* file;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        // The live command of a running live meeting pauses it.
        {"Language_EN.ini", "ULM_menu_StopLive", "Pause Live"},
        {"Language_CN.ini", "ULM_menu_StopLive", "暂停直播"},
        {"Language_TW.ini", "ULM_menu_StopLive", "暫停直播"},
        {"Language_JP.ini", "ULM_menu_StopLive", "ライブ一時停止"},
        {"Language_EN.ini", "VOD_Tab_Title", "Recordings"},
        {"Language_CN.ini", "VOD_Tab_Title", "录播"},
        {"Language_TW.ini", "VOD_Tab_Title", "錄播"},
        {"Language_JP.ini", "VOD_Tab_Title", "録画"},
    };
    for (const Case& c : cases) {
        const QString path = ProgramFolder() + QStringLiteral("/MeetingLanguage/") + QString::fromLatin1(c.file);
        EXPECT_EQ(ReadLanguageText(QStringLiteral("MeetingDlg"), QString::fromLatin1(c.key), path),
                  QString::fromUtf8(c.text))
            << c.file << ' ' << c.key;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, LanguageFileTest, testing::ValuesIn(kShippedLocales),
                         [](const testing::TestParamInfo<ShippedLocale>& info) {
                             return QString::fromLatin1(info.param.file).section(u'.', 0, 0).toStdString();
                         });

} // namespace
