#include "IniFile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kFile = QStringLiteral(
    "; language file\r\n"
    "[MeetingDlg]\r\n"
    "MRC_alert_ok=确定\r\n"
    "  Vote_Tip   =   提示 \\r\\n 文本  \r\n"
    "Quoted=\"  keeps inner blanks  \"\r\n"
    "Single='x'\r\n"
    "HalfQuoted=\"open\r\n"
    ";Hidden=commented out\r\n"
    "Twice=first\r\n"
    "twice=second\r\n"
    "Empty=\r\n"
    "NoEquals line\r\n"
    "=no key\r\n"
    "Number=42abc\r\n"
    "Negative=-5\r\n"
    "Word=abc\r\n"
    "[ Other ]\r\n"
    "Key=other\r\n"
    "[meetingdlg]\r\n"
    "Late=joins the first section\r\n"
    "MRC_alert_ok=ignored\r\n");

struct LookupCase {
    const char* section;
    const char* key;
    const char* expected; // nullptr: the default comes back
};

const LookupCase kLookups[] = {
    {"MeetingDlg", "MRC_alert_ok", "确定"},
    {"MEETINGDLG", "mrc_ALERT_ok", "确定"},           // names ignore case
    {" MeetingDlg ", " Vote_Tip ", "提示 \\r\\n 文本"},  // blanks around names and values go
    {"MeetingDlg", "Quoted", "  keeps inner blanks  "}, // one pair of quotes goes
    {"MeetingDlg", "Single", "x"},
    {"MeetingDlg", "HalfQuoted", "\"open"},
    {"MeetingDlg", "Hidden", nullptr},                // comment line
    {"MeetingDlg", ";Hidden", nullptr},
    {"MeetingDlg", "Twice", "first"},                 // first key wins
    {"MeetingDlg", "Empty", ""},
    {"MeetingDlg", "NoEquals line", nullptr},
    {"MeetingDlg", "", nullptr},
    {"Other", "Key", "other"},
    {"MeetingDlg", "Key", nullptr},                   // keys belong to their section
    {"MeetingDlg", "Late", "joins the first section"},// a repeated section adds keys
    {"Missing", "Key", nullptr},
};

class IniFileTest : public ::testing::Test
{
protected:
    // Written fresh into a private, unique folder for every test.
    QString Write(const QByteArray& bytes)
    {
        const QString path = folder.filePath(QStringLiteral("Language_CN.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(IniFileTest, LookupsFollowTheProfileRules)
{
    IniFile ini;
    ASSERT_TRUE(ini.Load(Write(kFile.toUtf8())));
    for (const LookupCase& entry : kLookups) {
        const QString expected = entry.expected ? QString::fromUtf8(entry.expected) : QStringLiteral("<default>");
        EXPECT_EQ(ini.GetString(QString::fromUtf8(entry.section), QString::fromUtf8(entry.key), QStringLiteral("<default>")),
                  expected)
            << entry.section << " / " << entry.key;
    }
    EXPECT_EQ(ini.Sections(), (QStringList{QStringLiteral("MeetingDlg"), QStringLiteral("Other")}));
    EXPECT_EQ(ini.Keys(QStringLiteral("other")), QStringList{QStringLiteral("Key")});
}

TEST_F(IniFileTest, IntegersReadTheLeadingNumber)
{
    IniFile ini;
    ini.Parse(kFile);
    EXPECT_EQ(ini.GetInt(QStringLiteral("MeetingDlg"), QStringLiteral("Number"), 7), 42);
    EXPECT_EQ(ini.GetInt(QStringLiteral("MeetingDlg"), QStringLiteral("Negative"), 7), -5);
    EXPECT_EQ(ini.GetInt(QStringLiteral("MeetingDlg"), QStringLiteral("Word"), 7), 0);
    EXPECT_EQ(ini.GetInt(QStringLiteral("MeetingDlg"), QStringLiteral("Empty"), 7), 0);
    EXPECT_EQ(ini.GetInt(QStringLiteral("MeetingDlg"), QStringLiteral("Missing"), 7), 7);
}

TEST_F(IniFileTest, LongValuesAreCutTo1023Characters)
{
    const QString longValue(2000, QChar(u'字'));
    IniFile ini;
    ini.Parse(QStringLiteral("[S]\nLong=") + longValue + QStringLiteral("\nExact=") + QString(1023, u'x'));
    EXPECT_EQ(ini.GetString(QStringLiteral("S"), QStringLiteral("Long")), longValue.left(1023));
    EXPECT_EQ(ini.GetString(QStringLiteral("S"), QStringLiteral("Exact")).size(), 1023);
}

TEST_F(IniFileTest, ByteOrderMarksNameTheEncoding)
{
    QByteArray utf8Bom("\xEF\xBB\xBF");
    utf8Bom += QStringLiteral("[MeetingDlg]\nKey=中文").toUtf8();
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("MeetingDlg"), QStringLiteral("Key"), QString(), Write(utf8Bom)),
              QStringLiteral("中文"));

    QStringEncoder toUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray utf16 = toUtf16(QStringLiteral("[MeetingDlg]\r\nKey=日本語\r\n"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("MeetingDlg"), QStringLiteral("Key"), QString(), Write(utf16)),
              QStringLiteral("日本語"));
}

TEST_F(IniFileTest, ProfileCallsSeeARewrittenFileAtOnce)
{
    // Same size, same moment: only the bytes differ.
    const QString path = Write("[S]\nKey=aaa\n");
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("Key"), QString(), path), QStringLiteral("aaa"));
    Write("[S]\nKey=bbb\n");
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("Key"), QString(), path), QStringLiteral("bbb"));
    QFile::remove(path);
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("Key"), QStringLiteral("gone"), path),
              QStringLiteral("gone"));
}

TEST_F(IniFileTest, MissingFileGivesTheDefaults)
{
    const QString missing = folder.filePath(QStringLiteral("Language_XX.ini"));
    IniFile ini;
    EXPECT_FALSE(ini.Load(missing));
    EXPECT_FALSE(ini.HasSection(QStringLiteral("MeetingDlg")));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("MeetingDlg"), QStringLiteral("Key"), QStringLiteral("d"), missing),
              QStringLiteral("d"));
    EXPECT_EQ(GetPrivateProfileInt(QStringLiteral("MeetingDlg"), QStringLiteral("Key"), 3, missing), 3);
}

TEST_F(IniFileTest, LoadingAgainReplacesTheOldContent)
{
    IniFile ini;
    ini.Parse(QStringLiteral("[A]\nKey=old"));
    ASSERT_TRUE(ini.Load(Write("[B]\nKey=new")));
    EXPECT_FALSE(ini.HasKey(QStringLiteral("A"), QStringLiteral("Key")));
    EXPECT_EQ(ini.GetString(QStringLiteral("B"), QStringLiteral("Key")), QStringLiteral("new"));
}

} // namespace
