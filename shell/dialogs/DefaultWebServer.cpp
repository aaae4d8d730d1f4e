/*
 * Starts from the struct's built-in host and port and replaces each one separately, only when the
 * settings file holds a usable value for it.
 */
#include "DefaultWebServer.h"

#include "IniFile.h"
#include "ShellFolders.h"

DefaultWebServer DefaultWebServer::Load()
{
    return Load(SettingsPath());
}

DefaultWebServer DefaultWebServer::Load(const QString& settingsPath)
{
    DefaultWebServer server;
    const QString section = QStringLiteral("WebServer");
    const QString host = GetPrivateProfileString(section, QStringLiteral("DefaultHost"), QString(), settingsPath).trimmed();
    // A host is a name or an address, never a path or a second address piece.
    if (!host.isEmpty() && !host.contains(QLatin1Char('/')) && !host.contains(QLatin1Char(':')) &&
        !host.contains(QLatin1Char('@')) && !host.contains(QLatin1Char(' ')))
        server.host = host;
    bool number = false;
    const int port = GetPrivateProfileString(section, QStringLiteral("DefaultPort"), QString(), settingsPath)
                         .trimmed()
                         .toInt(&number);
    // Blank text or "80a" is no number, and 0 or 70000 is out of range; each keeps the default.
    // Converting back to text turns "0080" into "80".
    if (number && port >= 1 && port <= 65535)
        server.port = QString::number(port);
    return server;
}

QString DefaultWebServer::SettingsPath()
{
    return UserDataFolder() + QStringLiteral("/tessaly.ini");
}
