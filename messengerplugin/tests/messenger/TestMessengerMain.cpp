// The test messenger: a host program of libCalvex.so. It loads the library
// from the build's library folder, opens a meeting window on the page given,
// joins the meeting through its own media client, and listens for the
// program's invitation lines. What happens is printed one line each on
// standard output: "shown", "refused", "result", "closed", "invite <line>".
// The line "close-box" on standard input closes the window as its close box
// does (for tests that run without a window manager); the line "page" prints
// "page <address> <title>" of the page the window shows.
//
//   calvex_test_messenger --rtmp-port P --meeting 1001 --nickname Mia --url U [--param X]
//   calvex_test_messenger --help   (needs no display)

#include "CalvexLoader.h"
#include "InviteLineListener.h"
#include "MessengerMediaClient.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void Say(const QByteArray& line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

// The address and title of the window's browser view, read through the
// view's properties: the host does not link the browser engine itself.
QByteArray PageOf(const QWidget* window)
{
    for (const QWidget* child : window->findChildren<QWidget*>())
        if (child->inherits("QWebEngineView"))
            return child->property("url").toUrl().toString().toUtf8() + ' ' + child->property("title").toString().toUtf8();
    return "none";
}

// The options, described once for the help and the run.
struct MessengerOptions
{
    const QCommandLineOption port{"rtmp-port", "meetingd's media port", "port", "0"};
    const QCommandLineOption meeting{"meeting", "the meeting to join", "id", "1001"};
    // Not "--name": on X11, Qt takes "-name" and "--name" as the program's
    // window-class name and removes them before the parser sees them.
    const QCommandLineOption name{"nickname", "the messenger's participant", "name", "Messenger"};
    const QCommandLineOption url{"url", "the page to open", "address"};
    const QCommandLineOption param{"param", "handed to CreateMeeting", "text"};

    void AddTo(QCommandLineParser& parser) const
    {
        parser.setApplicationDescription(QStringLiteral(
            "A stand-in messenger: loads libCalvex.so from the build's library folder, opens its\n"
            "meeting window on the page given, joins the meeting through a media client of its\n"
            "own and prints what happens, one line each, on standard output."));
        parser.addHelpOption();
        parser.addOptions({port, meeting, name, url, param});
    }
};

// The window system is needed only to run: the help must print without a display.
bool AsksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "--help-all")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (AsksForHelp(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        const MessengerOptions options;
        options.AddTo(parser);
        parser.process(app); // prints the help and exits 0
        return 0;
    }
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const MessengerOptions options;
    options.AddTo(parser);
    const QCommandLineOption& port = options.port;
    const QCommandLineOption& meeting = options.meeting;
    const QCommandLineOption& name = options.name;
    const QCommandLineOption& url = options.url;
    const QCommandLineOption& param = options.param;
    parser.process(app);

    CalvexLoader loader;
    if (!loader.Load(CalvexLoader::BuildLibraryFolder())) {
        std::fprintf(stderr, "calvex_test_messenger: %s\n", qPrintable(loader.Error()));
        return 2;
    }
    InviteLineListener invites;
    if (!invites.Listen())
        std::fprintf(stderr, "calvex_test_messenger: nobody can invite this messenger\n");
    QObject::connect(&invites, &InviteLineListener::LineReceived, [](const QByteArray& line) { Say("invite " + line); });

    MessengerMediaClient client(static_cast<uint16_t>(parser.value(port).toUInt()), parser.value(meeting).toStdString(),
                                parser.value(name).toStdString());
    CMessageWindow notify([&](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_MEETING_CLOSED) {
            Say("closed");
            // The invitation lines may still be on their way; then the messenger is done.
            QTimer::singleShot(200, &app, &QCoreApplication::quit);
        } else if (message == WM_MEETING_RESULT) {
            Say("result");
        }
        return 0;
    });
    IMeeting* meeting_ = loader.Entry()(&client, parser.value(url).toStdWString().c_str(),
                                        parser.value(param).toStdWString().c_str());
    if (!meeting_) {
        std::fprintf(stderr, "calvex_test_messenger: CreateMeeting refused\n");
        return 3;
    }
    meeting_->SetNotifyWindow(&notify);
    Say(meeting_->Show(false) ? "shown" : "refused");

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        const QByteArray line(buffer, static_cast<int>(got));
        if (line.startsWith("close-box"))
            meeting_->GetWnd()->close();
        else if (line.startsWith("page"))
            Say("page " + PageOf(meeting_->GetWnd()));
    });
    return app.exec();
}
