#pragma once
// The program's whole life, in the order the application object has always
// followed: language texts, single instance, settings folders, media client,
// skin, meeting address (command line, or login dialog and meeting list),
// proxy settings. It ends where the main meeting window would run: it prints
// the address it would join and returns.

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
    };

    // arguments: the command line after the program name.
    int InitInstance(const QStringList& arguments);
};
