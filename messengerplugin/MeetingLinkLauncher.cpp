/*
 * Turns a clicked address into a detached process. Launch passes the folder from LibraryFolder to
 * CommandFor, which checks the address and picks the program; an empty program means refusal, and
 * Launch then starts nothing. No state is kept between calls.
 */
#include "MeetingLinkLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QUrl>

#include <dlfcn.h>

#include <array>

Q_LOGGING_CATEGORY(lcCalvexLink, "tessaly.calvex.link")

namespace {

// Where the program lies, seen from the library: beside it in a build tree
// (bin/), in bin/ above lib/tessaly/ in an install.
constexpr std::array kProgramPaths = {"tessaly", "../../bin/tessaly"};

} // namespace

MeetingLinkLauncher::Command MeetingLinkLauncher::CommandFor(const QString& address, const QString& libraryFolder)
{
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("ivra"), Qt::CaseInsensitive) != 0)
        return {};
    if (!libraryFolder.isEmpty()) {
        for (const char* path : kProgramPaths) {
            // From /opt/x/lib/tessaly the second path cleans to /opt/x/bin/tessaly.
            const QFileInfo program(QDir(libraryFolder).filePath(QString::fromLatin1(path)));
            // isFile matters because a directory of that name can also carry the execute bit.
            if (program.isFile() && program.isExecutable())
                return {QDir::cleanPath(program.absoluteFilePath()), {address}};
        }
    }
    return {QStringLiteral("xdg-open"), {address}};
}

QString MeetingLinkLauncher::LibraryFolder()
{
    // Looking up this function's own address finds the module that holds it, not the host's
    // executable.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&MeetingLinkLauncher::LibraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

bool MeetingLinkLauncher::Launch(const QString& address)
{
    const Command command = CommandFor(address, LibraryFolder());
    if (command.program.isEmpty()) {
        qCInfo(lcCalvexLink) << "not a meeting address; nothing started";
        return false;
    }
    // True means only that the process started, not that it accepted the link.
    const bool started = QProcess::startDetached(command.program, command.arguments);
    qCInfo(lcCalvexLink) << "meeting link handed to" << command.program << (started ? "" : "(could not start)");
    return started;
}
