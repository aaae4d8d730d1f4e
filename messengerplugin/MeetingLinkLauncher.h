#pragma once
// A meeting link clicked on the meeting page ("Join the meeting as ...")
// starts the program with it: the tessaly program installed with this
// library, else whatever the desktop registered for "ivra://" links.

#include <QString>
#include <QStringList>

class MeetingLinkLauncher
{
public:
    struct Command {
        QString program; // empty: nothing to start
        QStringList arguments;
    };

    // The command for a clicked address, given the folder this library was
    // loaded from. Only "ivra://" addresses start anything; the address is
    // the program's one argument, never text for a shell.
    static Command CommandFor(const QString& address, const QString& libraryFolder);

    // Starts CommandFor(address, <this library's folder>) detached; false
    // when nothing was started.
    static bool Launch(const QString& address);

    // The folder of the loaded library holding this code.
    static QString LibraryFolder();
};
