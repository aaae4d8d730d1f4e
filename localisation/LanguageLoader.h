#pragma once
// Chooses the language file for a locale and fills the UI-text table
// (LanguageTexts.h) from its section "MeetingDlg". Language files are INI
// profiles read by the Windows rules (platform/ui IniFile): section and key
// match case-insensitively, blanks around a key are ignored, a text is cut to
// 1023 characters. Only the UI thread loads; see LanguageTexts.h for readers
// on other threads.

#include <QString>

// "/MeetingLanguage/Language_XX.ini" for "zh_CN", "zh_TW", "ja_JP" and "en_US"
// (exact, case-sensitive); empty for any other name.
QString LanguageFileForLocale(const QString& locale);

// The folder holding MeetingLanguage/: TESSALY_DATA_DIR when set, else the
// executable's folder in a build tree, else share/tessaly of an install.
QString LanguageProgramFolder();
// The same choice for a given executable folder: that folder when it holds
// MeetingLanguage/, else <folder>/../share/tessaly when that does, else the folder.
QString LanguageProgramFolderFor(const QString& programDir);

// The four locale names stay; every other name gives "en_US".
QString LocaleNameFor(const QString& systemName);
// LocaleNameFor the process locale (language_COUNTRY).
QString LocaleNameFromSystem();

// Fills the whole table from the locale's file under the program folder.
// 1 when the file exists, 0 when it does not; a missing file (or a locale
// without a file) leaves every entry empty.
int LoadLanguage(QString locale);
int LoadLanguage(const QString& locale, const QString& programFolder);

// One text of a profile file; empty when the file, section or key is missing.
QString ReadLanguageText(const QString& section, const QString& key, const QString& path);

// The three shares of the key list, in list order. LoadLanguageTexts reads
// its own share and then calls the other two with the same path.
void LoadLanguageTexts(const QString& path);
void LoadLanguageTexts2(const QString& path);
void LoadLanguageTexts3(const QString& path);
