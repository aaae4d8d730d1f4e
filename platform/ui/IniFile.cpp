/*
 * Parses INI text into sections kept in file order, with a hash from lower-case name to position
 * for lookups. Load and the two profile functions decode a file's bytes to text and hand it to
 * Parse; the getters then read only the parsed result. The profile functions reread the file on
 * each call, but keep the parsed form in static storage behind a mutex and parse again when the
 * path or bytes differ.
 */
#include "IniFile.h"

#include <QFile>
#include <QStringDecoder>

#include <mutex>

namespace {

QString Decode(const QByteArray& bytes)
{
    // A BOM names the encoding; without one the file is UTF-8.
    auto encoding = QStringConverter::encodingForData(bytes);
    // Stateless decoding expects the whole file in one call, not pieces.
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    // A mark left at the front would hide the '[' of a header on the first line, and that section
    // would be lost.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString Unquote(const QString& value)
{
    // Two characters are needed so that a lone quote is not taken as both ends. One matching pair
    // goes: 'a' gives a, while "a' stays as it is.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

bool IniFile::Load(const QString& path)
{
    // Cleared before the file is opened, so a failed load does not leave the previous file's
    // values behind.
    m_sections.clear();
    m_index.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Parse(Decode(file.readAll()));
    return true;
}

void IniFile::Parse(const QString& text)
{
    m_sections.clear();
    m_index.clear();
    // Points into m_sections, where push_back may move the elements, so it is set afresh after
    // each insertion.
    Section* current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        // Also removes the '\r' that splitting CRLF text at '\n' leaves behind.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header without ']' is ignored, and the keys after it still go to the section
            // before it.
            if (close < 0)
                continue;
            const QString name = line.mid(1, close - 1).trimmed();
            const QString folded = name.toLower();
            auto found = m_index.find(folded);
            if (found != m_index.end()) {
                // A repeated section adds nothing the first one already has.
                current = &m_sections[*found];
            } else {
                m_index.insert(folded, m_sections.size());
                m_sections.push_back(Section{name, {}, {}});
                current = &m_sections.back();
            }
            continue;
        }
        // The first '=' divides the line: a=b=c is key a with value b=c. Lines with nothing before
        // it, or ahead of the first section, are dropped.
        const qsizetype equals = line.indexOf(u'=');
        if (!current || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString folded = key.toLower();
        if (key.isEmpty() || current->values.contains(folded))
            continue;
        // Blanks go before the quotes do, so those inside quotes survive. The length limit counts
        // what is left after unquoting.
        QString value = Unquote(line.mid(equals + 1).trimmed());
        if (value.size() > kMaxValueLength)
            value.truncate(kMaxValueLength);
        current->keys << key;
        current->values.insert(folded, value);
    }
}

const IniFile::Section* IniFile::Find(const QString& section) const
{
    // The pointer returned is good only until the next Load or Parse.
    auto found = m_index.find(section.trimmed().toLower());
    return found == m_index.end() ? nullptr : &m_sections[*found];
}

bool IniFile::HasSection(const QString& section) const
{
    return Find(section) != nullptr;
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    const Section* found = Find(section);
    return found && found->values.contains(key.trimmed().toLower());
}

QString IniFile::GetString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* found = Find(section);
    if (!found)
        return defaultValue;
    auto value = found->values.find(key.trimmed().toLower());
    return value == found->values.end() ? defaultValue : *value;
}

int IniFile::GetInt(const QString& section, const QString& key, int defaultValue) const
{
    // Tells a missing key, which gives the default, from a value that is present but not a number,
    // which gives 0.
    if (!HasKey(section, key))
        return defaultValue;
    const QString value = GetString(section, key);
    qsizetype end = 0;
    if (end < value.size() && value[end] == u'-')
        ++end;
    // isDigit also accepts digits of other scripts, hence the ASCII test. "12px" gives 12, "-5"
    // gives -5, and "99999999999" does not fit an int and gives 0.
    while (end < value.size() && value[end].isDigit() && value[end].unicode() < 128)
        ++end;
    bool ok = false;
    const int number = value.left(end).toInt(&ok);
    return ok ? number : 0;
}

QStringList IniFile::Sections() const
{
    QStringList names;
    for (const Section& section : m_sections)
        names << section.name;
    return names;
}

QStringList IniFile::Keys(const QString& section) const
{
    const Section* found = Find(section);
    return found ? found->keys : QStringList();
}

namespace {

// The last file read by the profile calls, parsed once: a language file is
// asked for hundreds of keys in a row. The bytes are compared on every call,
// so a rewritten file is never answered from the old text.
template <class Lookup>
bool WithProfile(const QString& path, Lookup lookup)
{
    // WithProfile is a template, so each lambda type has its own set of these: string and integer
    // lookups keep separate caches and locks.
    static std::mutex lock;
    static QString cachedPath;
    static QByteArray cachedBytes;
    static IniFile cachedFile;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Held through the lookup as well, since another thread could otherwise parse a different file
    // into cachedFile meanwhile. The lookup must not call back into the same profile function, as
    // the mutex is not recursive.
    std::lock_guard<std::mutex> guard(lock);
    if (path != cachedPath || bytes != cachedBytes) {
        cachedFile.Parse(Decode(bytes));
        cachedPath = path;
        cachedBytes = bytes;
    }
    lookup(cachedFile);
    return true;
}

} // namespace

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& path)
{
    // Starts as the default, which is what remains when the file cannot be opened.
    QString value = defaultValue;
    WithProfile(path, [&](const IniFile& file) { value = file.GetString(section, key, defaultValue); });
    return value;
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue, const QString& path)
{
    int value = defaultValue;
    WithProfile(path, [&](const IniFile& file) { value = file.GetInt(section, key, defaultValue); });
    return value;
}
