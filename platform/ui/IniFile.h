#pragma once
// INI files read by the Windows profile rules: section and key names compare
// case-insensitively, blanks around names and values are dropped, one pair of
// quotes around a value is removed, lines starting with ';' are comments, the
// first section and key of a name win, and a value is cut to 1023 characters
// (the Windows reader's 1024-character buffer). Files are UTF-8 (with or
// without BOM) or UTF-16 with BOM.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class IniFile
{
public:
    static constexpr int kMaxValueLength = 1023;

    IniFile() = default;

    // False when the file cannot be read; the object is then empty.
    bool Load(const QString& path);
    // Reads text already in memory (tests and embedded defaults).
    void Parse(const QString& text);

    bool HasSection(const QString& section) const;
    bool HasKey(const QString& section, const QString& key) const;
    // The value, or defaultValue when the section or key is missing.
    QString GetString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    // GetPrivateProfileInt: the leading decimal number of the value (an
    // optional '-' allowed), 0 when the value does not start with one, and
    // defaultValue when the key is missing.
    int GetInt(const QString& section, const QString& key, int defaultValue = 0) const;

    // Section names and a section's keys in file order, as first written.
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

private:
    struct Section {
        QString name;
        QStringList keys;              // as written
        QHash<QString, QString> values; // lower-case key -> value
    };

    const Section* Find(const QString& section) const;

    std::vector<Section> m_sections;
    QHash<QString, size_t> m_index; // lower-case section name -> position
};

// GetPrivateProfileString over a file. The file is read on every call (a
// changed file is seen at once) but parsed again only when its bytes changed.
// Safe from any thread.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& path);
int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue, const QString& path);
