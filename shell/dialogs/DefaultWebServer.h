#pragma once
// The built-in default web server: the host and port the login dialog offers
// on a first start and sends a platform user's login to. A setting, so that a
// local server on another port (the demo's meetingd) can stand in:
//   <per-user folder>/tessaly.ini
//   [WebServer]
//   DefaultHost=127.0.0.1
//   DefaultPort=80
// Unset or blank keys give "127.0.0.1" and "80"; a port that is not a number
// from 1 to 65535 gives "80".

#include <QString>

struct DefaultWebServer
{
    QString host = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("80");

    static DefaultWebServer Load();
    static DefaultWebServer Load(const QString& settingsPath);
    // UserDataFolder() + "/tessaly.ini".
    static QString SettingsPath();
};
