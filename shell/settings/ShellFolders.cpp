/*
 * Works out where the per-user files go and creates those folders. The paths are derived from
 * UserDataFolder on each call, so a change of the environment variable takes effect at the next
 * call.
 */
#include "ShellFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString UserDataFolder()
{
    const QString home = qEnvironmentVariable("TESSALY_HOME");
    // A variable that is set but empty counts as unset. cleanPath turns "/tmp/t/" into "/tmp/t",
    // ready for "/Profiles".
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/tessaly"));
}

QString ProfilesFolder()
{
    return UserDataFolder() + QStringLiteral("/Profiles");
}

QString PicturesFolder()
{
    return UserDataFolder() + QStringLiteral("/Pictures");
}

static bool MakePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    // Settings may name the user's servers and proxy: keep them to the user.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool CreateSettingsFolders()
{
    // Three separate results, because chaining the calls with && would skip the remaining folders
    // after a failure.
    const bool root = MakePrivateFolder(UserDataFolder());
    const bool profiles = MakePrivateFolder(ProfilesFolder());
    const bool pictures = MakePrivateFolder(PicturesFolder());
    return root && profiles && pictures;
}
