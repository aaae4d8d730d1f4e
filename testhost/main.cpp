// tessaly_testhost <meeting address>: one meeting window, offscreen, with
// libProxy.so, driven by steps on standard input (MeetingTestHost.h). Ends
// with 0 when the window left the meeting, 1 when it ended otherwise, 64 on
// a wrong command line. SIGINT and SIGTERM leave as a confirmed exit does.
//
// TESSALY_BIN_DIR names the folder of libProxy.so and the skin (default: the
// build's bin folder beside this program's), TESSALY_SOURCE_DIR the tree whose
// data/ holds the language files, TESSALY_HOME the per-user folder.
// TESSALY_TESTHOST_LOGIN="<web base http://127.0.0.1:PORT> <user> <password>"
// logs the program's web client in before the window opens, as the login
// dialog does, so the window joins under that web session (a verified
// account); a refused login reports an error event and ends with 1.

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "HostLogin.h"
#include "LanguageLoader.h"
#include "MeetingTestHost.h"
#include "ShellFolders.h"
#include "SignalExit.h"
#include "SkinKit.h"

#include <QApplication>
#include <QJsonObject>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: tessaly_testhost <meeting address>\n");
        return 64;
    }
    SignalExit signalExit;
    const QString binDir =
        qEnvironmentVariable("TESSALY_BIN_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    const QString sourceDir = qEnvironmentVariable("TESSALY_SOURCE_DIR");
    if (sourceDir.isEmpty())
        LoadLanguage(QStringLiteral("en_US"));
    else
        LoadLanguage(QStringLiteral("en_US"), sourceDir + QStringLiteral("/data"));
    CreateSettingsFolders();
    auto fail = [](const QString& message) {
        MeetingTestHost::Emit({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
        return 1;
    };
    if (theApp.BindMediaClient(binDir + QStringLiteral("/libProxy.so")) != MediaClientStatus::Ok)
        return fail(QStringLiteral("libProxy.so not found in ") + binDir);
    if (!dsLoadSkin(binDir + QStringLiteral("/MeetingSkin.db")))
        return fail(QStringLiteral("no skin in ") + binDir);
    theApp.GetRtmpClient()->Initialize();
    theApp.m_strMeetingAddress = arguments.front();
    // No proxy: the host talks to meetingd on the loopback.
    theApp.m_nNetType = 0;
    if (QString error; !LogInFromEnvironment(&error))
        return fail(error);

    int code = 0;
    {
        CMeetingMainDlg window;
        MeetingTestHost host(window, STDIN_FILENO);
        signalExit.SetHandler([&window] { window.LeaveConfirmed(); });
        window.DoModal();
        signalExit.SetHandler({});
        code = window.End() == MeetingEnd::Left ? 0 : 1;
        MeetingTestHost::Emit({{QStringLiteral("event"), QStringLiteral("ended")},
                               {QStringLiteral("end"), static_cast<int>(window.End())}});
    }
    return code;
}
