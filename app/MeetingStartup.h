#pragma once
// The program's whole life, in the order the application object has always
// followed: language texts, single instance, settings folders, media client,
// skin, meeting address (command line, or login dialog and meeting list),
// proxy settings, then the meeting window, modally; its end gives the exit code.

#include <QStringList>

class MeetingStartup
{
public:
    // Exit codes of the process.
    enum ExitCode : int {
        kExitOk = 0,
        kExitSecondInstance = 2,
        kExitMediaClient = 3,
        kExitSkin = 4,
        kExitAddress = 5,
        kExitJoinError = 6,
        kExitConnectRefused = 7,
        kExitConnectFailed = 8,
        kExitConfigFailed = 9,
        kExitPropertiesFailed = 10,
        kExitServerListFailed = 11,
    };

    // arguments: the command line after the program name.
    int InitInstance(const QStringList& arguments);
};
