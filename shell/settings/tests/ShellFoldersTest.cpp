/*
 * Checks where the shell keeps its user data and that the folders it creates are private. The
 * locations follow environment variables, so ScopedEnv changes them for one block and restores
 * them on leaving it, which keeps one test from affecting the next.
 */
#include "ShellFolders.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        // A null array means "unset the variable", while an empty but non-null one sets it to an
        // empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // m_had tells a variable that was unset from one that was set to nothing; m_old is empty
        // in both cases.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

TEST(ShellFolders, TessalyHomeWinsOverTheDesktopFolder)
{
    ScopedEnv config("XDG_CONFIG_HOME", "/tmp/xdg-config");
    {
        // The trailing slash must vanish, or the paths below would contain a double one.
        ScopedEnv home("TESSALY_HOME", "/tmp/tessaly-home/");
        EXPECT_EQ(UserDataFolder(), QStringLiteral("/tmp/tessaly-home"));
        EXPECT_EQ(ProfilesFolder(), QStringLiteral("/tmp/tessaly-home/Profiles"));
        EXPECT_EQ(PicturesFolder(), QStringLiteral("/tmp/tessaly-home/Pictures"));
    }
    ScopedEnv noHome("TESSALY_HOME", QByteArray());
    EXPECT_EQ(UserDataFolder(), QStringLiteral("/tmp/xdg-config/tessaly"));
}

TEST(ShellFolders, CreatesPrivateFolders)
{
    // Stops here when no test home is set, since the next line would otherwise create folders in
    // the user's own settings.
    ASSERT_FALSE(qEnvironmentVariable("TESSALY_HOME").isEmpty());
    ASSERT_TRUE(CreateSettingsFolders());
    for (const QString& folder : {ProfilesFolder(), PicturesFolder()}) {
        const QFileInfo info(folder);
        EXPECT_TRUE(info.isDir()) << folder.toStdString();
        EXPECT_FALSE(info.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)) << folder.toStdString();
    }
}

} // namespace
