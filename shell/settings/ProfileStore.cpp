/*
 * Keeps settings values on disk, one per file in a single folder, and reports each outcome as a
 * status. Save and Load both begin with PathOf, whose empty result marks a bad name, and
 * LoadRecord builds on Load by also requiring an object. The store holds nothing but the folder
 * path, so there is no cache: a load reads the disk again and sees what the last completed save
 * left there.
 */
#include "ProfileStore.h"

#include "ShellFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

#include <utility>

namespace {
struct StatusText
{
    ProfileStatus status;
    const char* text;
};
// Searched by value, so the order is free; a status without an entry reads as "unknown".
constexpr StatusText kStatusTexts[] = {
    {ProfileStatus::Ok, "ok"},
    {ProfileStatus::Missing, "missing"},
    {ProfileStatus::Damaged, "damaged"},
    {ProfileStatus::TooLarge, "too large"},
    {ProfileStatus::Unreadable, "unreadable"},
    {ProfileStatus::WriteFailed, "not written"},
    {ProfileStatus::BadName, "bad name"},
};
} // namespace

const char* ProfileStatusText(ProfileStatus status)
{
    for (const StatusText& entry : kStatusTexts) {
        if (entry.status == status)
            return entry.text;
    }
    return "unknown";
}

ProfileStore::ProfileStore(QString folder) : m_folder(std::move(folder)) {}

ProfileStore ProfileStore::ForUser()
{
    return ProfileStore(ProfilesFolder());
}

bool ProfileStore::IsValidName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Both separators are refused on every platform, so the joined path stays directly below the
    // folder: "a/b" and "a\b" both fail.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString ProfileStore::PathOf(const QString& name) const
{
    if (!IsValidName(name))
        return QString();
    return m_folder + QLatin1Char('/') + name;
}

ProfileStatus ProfileStore::Save(const QString& name, const AMFVariant& value) const
{
    const QString path = PathOf(name);
    if (path.isEmpty())
        return ProfileStatus::BadName;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(m_folder)) {
        qWarning() << "settings folder cannot be made:" << m_folder;
        return ProfileStatus::WriteFailed;
    }
    // QSaveFile writes a temporary file beside the target and renames it over
    // the old one on commit, so readers see the old or the new file, whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "settings file cannot be written:" << path << file.errorString();
        return ProfileStatus::WriteFailed;
    }
    // Comes after open, because the temporary file has to exist, and before the write, so
    // owner-only access is requested before any content goes in. The rename carries the
    // permissions to the final file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string bytes = value.Serialize();
    // A short write skips commit(); QSaveFile then discards the temporary file and the old
    // settings stay in place. commit() can fail as well, for instance when the last buffered bytes
    // do not fit on the disk.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        qWarning() << "settings file cannot be written:" << path << file.errorString();
        return ProfileStatus::WriteFailed;
    }
    return ProfileStatus::Ok;
}

ProfileStatus ProfileStore::Load(const QString& name, AMFVariant& value) const
{
    // Cleared before the first return, so a caller that ignores the status finds null and not its
    // earlier value.
    value.Reset();
    const QString path = PathOf(name);
    if (path.isEmpty())
        return ProfileStatus::BadName;
    const QFileInfo info(path);
    if (!info.exists())
        return ProfileStatus::Missing;
    if (!info.isFile()) {
        qWarning() << "settings file is not a file:" << path;
        return ProfileStatus::Unreadable;
    }
    // The limit itself is allowed: 1048576 bytes pass, 1048577 do not.
    if (info.size() > kMaxFileSize) {
        qWarning() << "settings file too large, ignored:" << path << info.size();
        return ProfileStatus::TooLarge;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "settings file cannot be read:" << path << file.errorString();
        return ProfileStatus::Unreadable;
    }
    // Read one byte past the limit, so a file that grew since the check is
    // still refused whole.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) {
        qWarning() << "settings file too large, ignored:" << path;
        return ProfileStatus::TooLarge;
    }
    // Decoded into a local and moved out only on success, so a half-decoded value never reaches
    // the caller. An empty file counts as damaged, not as missing.
    AMFVariant read;
    if (bytes.isEmpty() ||
        !AMFVariant::Deserialize(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                 static_cast<size_t>(bytes.size()), read)) {
        qWarning() << "settings file damaged, ignored:" << path;
        return ProfileStatus::Damaged;
    }
    value = std::move(read);
    return ProfileStatus::Ok;
}

ProfileStatus ProfileStore::LoadRecord(const QString& name, AMFVariant& record) const
{
    const ProfileStatus status = Load(name, record);
    if (status != ProfileStatus::Ok)
        return status;
    if (record.Type() == VT_Object)
        return ProfileStatus::Ok;
    // The type has to be noted before Reset, after which a stored null and, say, a stored text
    // would look the same.
    const bool storedNull = record.Type() == VT_Null;
    record.Reset();
    if (storedNull)
        return ProfileStatus::Missing;
    qWarning() << "settings file holds no record, ignored:" << PathOf(name);
    return ProfileStatus::Damaged;
}
