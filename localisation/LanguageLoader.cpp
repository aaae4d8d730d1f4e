#include "LanguageLoader.h"

#include "IniFile.h"
#include "LanguageTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <string_view>

namespace {

struct LocaleFile {
    std::u16string_view locale;
    std::u16string_view file;
};

// Compared in this order; the first exact match wins.
constexpr LocaleFile kLocaleFiles[] = {
    {u"zh_CN", u"/MeetingLanguage/Language_CN.ini"},
    {u"zh_TW", u"/MeetingLanguage/Language_TW.ini"},
    {u"ja_JP", u"/MeetingLanguage/Language_JP.ini"},
    {u"en_US", u"/MeetingLanguage/Language_EN.ini"},
};

constexpr char16_t kSection[] = u"MeetingDlg";

QString FromView(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Only these two texts may carry line breaks, written as the four characters
// backslash r backslash n.
bool HasLineBreakEscape(const LanguageKey& key)
{
    return key.entry == &g_Vote_Tip || key.entry == &g_Vote_Content;
}

// Reads one loader's share. The file is parsed once per share rather than
// once per key; the lookup rules are the same as ReadLanguageText's.
void LoadShare(int loader, const QString& path)
{
    IniFile file;
    file.Load(path); // a missing file reads as empty: every entry is cleared
    const QString section = QString::fromUtf16(kSection);
    const auto read = [&](const LanguageKey& key) {
        if (key.loader != loader)
            return;
        QString text = file.GetString(section, QString::fromLatin1(key.key));
        if (HasLineBreakEscape(key))
            text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
        SetUiText(*key.entry, text);
    };
    for (const LanguageKey& key : kLanguageKeys)
        read(key);
    for (const LanguageKey& key : kOwnLanguageKeys)
        read(key);
}

} // namespace

QString LanguageFileForLocale(const QString& locale)
{
    for (const LocaleFile& entry : kLocaleFiles) {
        if (locale == FromView(entry.locale))
            return FromView(entry.file);
    }
    return QString();
}

QString LanguageProgramFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("TESSALY_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    if (!QCoreApplication::instance())
        return QString();
    return LanguageProgramFolderFor(QCoreApplication::applicationDirPath());
}

QString LanguageProgramFolderFor(const QString& programDir)
{
    const QString installed = QDir::cleanPath(programDir + QStringLiteral("/../share/tessaly"));
    if (!QFileInfo::exists(programDir + QStringLiteral("/MeetingLanguage"))
        && QFileInfo::exists(installed + QStringLiteral("/MeetingLanguage")))
        return installed;
    return programDir;
}

QString LocaleNameFor(const QString& systemName)
{
    return LanguageFileForLocale(systemName).isEmpty() ? QStringLiteral("en_US") : systemName;
}

QString LocaleNameFromSystem()
{
    // QLocale::name() is "language_COUNTRY", the form the four names use.
    return LocaleNameFor(QLocale::system().name());
}

int LoadLanguage(QString locale)
{
    return LoadLanguage(locale, LanguageProgramFolder());
}

int LoadLanguage(const QString& locale, const QString& programFolder)
{
    const QString relative = LanguageFileForLocale(locale);
    // A name without a file still replaces the table: empty, as a missing file.
    const QString path = relative.isEmpty() ? QString() : programFolder + relative;
    const bool exists = !path.isEmpty() && QFileInfo(path).isFile();
    LoadLanguageTexts(path);
    return exists ? 1 : 0;
}

QString ReadLanguageText(const QString& section, const QString& key, const QString& path)
{
    return GetPrivateProfileString(section, key, QString(), path);
}

void LoadLanguageTexts(const QString& path)
{
    LoadShare(1, path);
    LoadLanguageTexts2(path);
    LoadLanguageTexts3(path);
}

void LoadLanguageTexts2(const QString& path)
{
    LoadShare(2, path);
}

void LoadLanguageTexts3(const QString& path)
{
    LoadShare(3, path);
}
