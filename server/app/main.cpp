// meetingd: the local meeting server. One process serves the web service,
// uploads, downloads and web content over HTTP, and the media application over
// RTMP, from one SQLite database.

#include "ChairGrants.h"
#include "DemoRecordingClip.h"
#include "DemoSeed.h"
#include "FileStore.h"
#include "EpollEventDispatcher.h"
#include "LoopPriority.h"
#include "MeetingCatalog.h"
#include "MeetingHttpServer.h"
#include "MeetingRecorder.h"
#include "MeetingRtmpServer.h"
#include "RecordingHook.h"
#include "ServerDatabase.h"
#include "ServerOptions.h"
#include "ShareRelay.h"
#include "UploadService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

bool ParsePort(const QString& text, quint16* port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    *port = static_cast<quint16>(value);
    return true;
}

QString DefaultWebDir()
{
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tessaly/web");
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return QStringLiteral(TESSALY_SOURCE_WEB_DIR);
}

// SIGTERM and SIGINT reach the event loop through a pipe: the handler only
// writes the signal's number, the loop does the stopping.
int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int signal)
{
    const char number = char(signal);
    [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &number, 1);
}

bool CatchStopSignals()
{
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

// Descriptors: every connection holds one. The soft limit is raised to the
// hard one; returns the limit in force.
rlim_t RaiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur;
}

bool ParseCount(const QString& text, int low, int high, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= low && *value <= high;
}

// Fills `options` from the command line; false with a message on bad input.
bool ReadOptions(const QCoreApplication& app, ServerOptions* options, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local meeting server: web service, uploads and media.\n"
        "\n"
        "Installed from the package, it runs as the system service meetingd.service on\n"
        "127.0.0.1 port 80 (web) and 1935 (media), with its database in /var/lib/meetingd\n"
        "and its settings in /etc/default/meetingd:\n"
        "  sudo systemctl start|stop|restart|status meetingd\n"
        "By hand, as any user (web on port 8080 unless --http-port says otherwise):\n"
        "  meetingd --db ~/meetingd.db\n"
        "A new database is seeded with the demo: sign in as \"test\" / \"test123\"."));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption rtmpPort(QStringLiteral("rtmp-port"), QStringLiteral("RTMP port (default 1935)."), QStringLiteral("PORT"), QStringLiteral("1935"));
    const QCommandLineOption sharePort(QStringLiteral("share-port"), QStringLiteral("Sharing relay port (default 0: any free port, named in the configuration)."), QStringLiteral("PORT"), QStringLiteral("0"));
    const QCommandLineOption httpPort(QStringLiteral("http-port"), QStringLiteral("HTTP port (default 8080)."), QStringLiteral("PORT"), QStringLiteral("8080"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("SQLite database file (created and migrated on first start)."), QStringLiteral("FILE"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Folder for uploads (default: beside the database)."), QStringLiteral("DIR"));
    const QCommandLineOption web(QStringLiteral("web"), QStringLiteral("Folder of static web content."), QStringLiteral("DIR"));
    const QCommandLineOption openMedia(QStringLiteral("open-media"), QStringLiteral("Let standard RTMP tools publish and play streams without joining a meeting."));
    const QCommandLineOption silence(QStringLiteral("silence-timeout"), QStringLiteral("Seconds without a word from a media connection before it is dropped (default 45)."), QStringLiteral("SECONDS"), QStringLiteral("45"));
    const QCommandLineOption headerTimeout(QStringLiteral("http-header-timeout"), QStringLiteral("Seconds a web request's header may take to arrive (default 10)."), QStringLiteral("SECONDS"), QStringLiteral("10"));
    const QCommandLineOption idleTimeout(QStringLiteral("http-idle-timeout"), QStringLiteral("Seconds a web connection may sit idle before it is closed (default 30)."), QStringLiteral("SECONDS"), QStringLiteral("30"));
    const QCommandLineOption maxConnections(QStringLiteral("max-connections"), QStringLiteral("Connections each port holds at once (default: from the descriptor limit, at most 4000)."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption maxPerAddress(QStringLiteral("max-connections-per-address"), QStringLiteral("Connections each port holds from one address (default: half the above)."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption overloadLag(QStringLiteral("overload-lag"), QStringLiteral("Milliseconds the event loop may run late within every second, for 2 s on end, before joins are refused as busy (connect refusal 50, not the full meeting's 3; default 250, 0 never)."), QStringLiteral("MS"), QStringLiteral("250"));
    const QCommandLineOption presence(QStringLiteral("presence-timeout"), QStringLiteral("Seconds a media connection may take from its connect to its presence request before it is closed (default 30)."), QStringLiteral("SECONDS"), QStringLiteral("30"));
    parser.addOptions({listen, rtmpPort, sharePort, httpPort, db, data, web, openMedia, silence, headerTimeout, idleTimeout, maxConnections, maxPerAddress, overloadLag, presence});
    parser.process(app); // --help prints and exits; unknown options print and exit nonzero

    if (!options->listenAddress.setAddress(parser.value(listen))) {
        *error = QStringLiteral("not an address: %1").arg(parser.value(listen));
        return false;
    }
    if (!ParsePort(parser.value(rtmpPort), &options->rtmpPort) || !ParsePort(parser.value(httpPort), &options->httpPort)
        || !ParsePort(parser.value(sharePort), &options->sharePort)) {
        *error = QStringLiteral("a port is a number from 0 to 65535");
        return false;
    }
    bool silenceOk = false;
    options->silenceSeconds = parser.value(silence).toInt(&silenceOk);
    if (!silenceOk || options->silenceSeconds < 1 || options->silenceSeconds > 86400) {
        *error = QStringLiteral("the silence time-out is a number of seconds from 1 to 86400");
        return false;
    }
    if (!ParseCount(parser.value(headerTimeout), 1, 3600, &options->httpHeaderSeconds)
        || !ParseCount(parser.value(idleTimeout), 1, 3600, &options->httpIdleSeconds)) {
        *error = QStringLiteral("a web time-out is a number of seconds from 1 to 3600");
        return false;
    }
    if (!ParseCount(parser.value(maxConnections), 0, 1000000, &options->maxConnections)
        || !ParseCount(parser.value(maxPerAddress), 0, 1000000, &options->maxConnectionsPerAddress)) {
        *error = QStringLiteral("a connection cap is a number from 1 to 1000000 (0: automatic)");
        return false;
    }
    if (!ParseCount(parser.value(overloadLag), 0, 600000, &options->overloadLagMs)) {
        *error = QStringLiteral("the overload lag is a number of milliseconds from 0 to 600000");
        return false;
    }
    if (!ParseCount(parser.value(presence), 1, 3600, &options->presenceSeconds)) {
        *error = QStringLiteral("the presence time-out is a number of seconds from 1 to 3600");
        return false;
    }
    options->databasePath = parser.isSet(db)
        ? parser.value(db)
        : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tessaly/meetingd.db");
    options->databasePath = QFileInfo(options->databasePath).absoluteFilePath();
    options->dataDir = parser.isSet(data) ? QFileInfo(parser.value(data)).absoluteFilePath()
                                          : QFileInfo(options->databasePath).absolutePath() + QStringLiteral("/meetingd-data");
    options->webDir = parser.isSet(web) ? parser.value(web) : DefaultWebDir();
    options->openMedia = parser.isSet(openMedia);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // The event loop runs on this thread: it wakes first (LoopPriority).
    LoopPriority::TakeShortTurns();
    // Before the application object: Qt's own loops poll every socket on every turn.
    QCoreApplication::setEventDispatcher(new EpollEventDispatcher);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("meetingd"));
    QTextStream err(stderr);

    if (!CatchStopSignals()) {
        err << "meetingd: cannot catch SIGTERM and SIGINT" << Qt::endl;
        return 1;
    }

    ServerOptions options;
    QString error;
    if (!ReadOptions(app, &options, &error)) {
        err << "meetingd: " << error << Qt::endl;
        return 2;
    }

    // Both ports share the descriptors; a few are kept for the database, logs and uploads.
    const rlim_t descriptors = RaiseDescriptorLimit();
    const int fromLimit = int(std::min<rlim_t>(4000, descriptors > 128 ? (descriptors - 64) / 2 : 32));
    if (options.maxConnections == 0)
        options.maxConnections = fromLimit;
    if (options.maxConnectionsPerAddress == 0)
        options.maxConnectionsPerAddress = std::max(1, options.maxConnections / 2);
    err << "meetingd: " << descriptors << " descriptors; each port holds " << options.maxConnections
        << " connections, " << options.maxConnectionsPerAddress << " from one address" << Qt::endl;

    ServerDatabase database;
    if (!database.Open(options.databasePath, &error)) {
        err << "meetingd: cannot open " << options.databasePath << ": " << error << Qt::endl;
        return 1;
    }
    if (database.IsNew()) {
        DemoLogin demo;
        if (!DemoSeed::Seed(database, options.listenAddress.toString(), options.rtmpPort, &demo)) {
            err << "meetingd: cannot seed the demo data" << Qt::endl;
            return 1;
        }
        // Shown once, when the demo database is created: these are demo data, not secrets.
        err << "meetingd: new database " << options.databasePath << " with demo data" << Qt::endl
            << "  log in as \"" << demo.userName << "\" with password \"" << demo.password << "\"" << Qt::endl
            << "  meeting " << demo.meetingId << ", chairman password \"" << demo.chairPassword << "\"" << Qt::endl;
    }

    // The demo's recording plays wherever this meetingd runs (the package,
    // a start by hand): its media file is made here when it is missing.
    for (const DemoSeed::Recording& recording : DemoSeed::RecordingsWithMedia(database)) {
        const QString file =
            QDir(UploadService::UploadsRoot(options.dataDir)).absoluteFilePath(MeetingRecorder::FileName(recording.id));
        if (QFileInfo::exists(file))
            continue;
        QDir().mkpath(QFileInfo(file).absolutePath());
        std::string why;
        if (!DemoRecordingClip::Write(QFile::encodeName(file).toStdString(), recording.seconds, &why))
            err << "meetingd: cannot make the demo recording's media " << file << ": " << QString::fromStdString(why)
                << Qt::endl;
    }

    ShareRelay shareRelay;

    // The web service grants the chair, the media application takes it.
    ChairGrants chairGrants(&database);
    options.chairGrants = &chairGrants;
    MeetingHttpServer http(database, options);
    const quint16 httpPort = http.Listen();
    if (httpPort == 0) {
        err << "meetingd: cannot listen on " << options.listenAddress.toString() << ":" << options.httpPort << Qt::endl;
        return 1;
    }
    err << "meetingd: web service on http://" << options.listenAddress.toString() << ":" << httpPort << Qt::endl;

    MeetingRtmpServer::Settings rtmpSettings;
    rtmpSettings.media.openMedia = options.openMedia;
    rtmpSettings.silenceTimeout = std::chrono::seconds(options.silenceSeconds);
    rtmpSettings.admissionTimeout = std::min<std::chrono::milliseconds>(rtmpSettings.admissionTimeout, rtmpSettings.silenceTimeout);
    rtmpSettings.room.chairGrants = &chairGrants;
    // An account id a connection names counts only when its web session logged in to it.
    rtmpSettings.room.sessionAccount = [&http](const std::string& session) {
        return int64_t(http.SessionAccount(QByteArray::fromStdString(session)));
    };
    // A shared file is announced and withdrawn by whoever stored it, as its row says.
    FileStore files(database);
    rtmpSettings.room.ownsFile = [&files, &http](const std::string& meetingId, int64_t fileId, const std::string& session) {
        const QByteArray token = QByteArray::fromStdString(session);
        return files.OwnedBy(QString::fromStdString(meetingId).toLongLong(), fileId, token, http.SessionAccount(token));
    };
    // Rooms only for meetings of the catalog: a connect cannot make the
    // server keep state for any id it names.
    MeetingCatalog catalog(database);
    rtmpSettings.knownMeeting = [&catalog](const std::string& meetingId) {
        bool numeric = false;
        const qint64 id = QString::fromStdString(meetingId).toLongLong(&numeric);
        return numeric && catalog.Exists(id);
    };
    // A locked or ended meeting admits nobody, as its properties say at the join.
    rtmpSettings.joinRefusal = [&catalog](const std::string& meetingId) {
        return catalog.JoinError(QString::fromStdString(meetingId).toLongLong());
    };
    rtmpSettings.maxConnections = size_t(options.maxConnections);
    rtmpSettings.overloadLag = std::chrono::milliseconds(options.overloadLagMs);
    rtmpSettings.presenceTimeout = std::chrono::seconds(options.presenceSeconds);
    rtmpSettings.maxJoiningPerAddress = size_t(options.maxJoiningPerAddress);
    rtmpSettings.maxConnectionsPerAddress = size_t(options.maxConnectionsPerAddress);
    rtmpSettings.extraCommand = [&shareRelay](const MediaRelay::Caller& caller, const RtmpCommand& command) {
        return shareRelay.HandleCommand({caller.connection, caller.meetingId, caller.userId, caller.admitted}, command);
    };
    rtmpSettings.room.callRelayed = [&shareRelay](const std::string& meetingId, uint32_t sender, const std::string& name,
                                                  uint32_t target, const AMFVariant& payload) {
        shareRelay.OnCallRelayed(meetingId, sender, name, target, payload);
    };
    rtmpSettings.room.participantLeft = [&shareRelay](const std::string& meetingId, uint32_t userId) {
        shareRelay.OnParticipantLeft(meetingId, userId);
    };
    // Server recordings keep the published streams and remux them among the uploads.
    MeetingRecorder recorder({UploadService::UploadsRoot(options.dataDir),
                              QDir(options.dataDir).absoluteFilePath(QStringLiteral("recording"))});
    const MeetingRtmpServer* recordedServer = nullptr;
    AttachRecording(rtmpSettings, recorder, recordedServer);
    MeetingRtmpServer rtmp(rtmpSettings);
    recordedServer = &rtmp;
    if (!rtmp.Start(options.listenAddress, options.rtmpPort, options.databasePath, &error)) {
        err << "meetingd: cannot start the media application on " << options.listenAddress.toString() << ":"
            << options.rtmpPort << ": " << error << Qt::endl;
        return 1;
    }
    shareRelay.SetPresence([&rtmp](const std::string& meetingId, uint32_t userId) {
        MeetingRoom* room = rtmp.Room(meetingId);
        return room != nullptr && room->IsAdmitted(userId);
    });
    // The web service asks the rooms who a session is in a meeting.
    options.standing = [&rtmp](const StandingQuestion& question) { return rtmp.StandingOf(question); };
    http.SetSessionInUse([&rtmp](const QByteArray& token) { return rtmp.IsSessionLinked(token.toStdString()); });
    err << "meetingd: media application on rtmp://" << options.listenAddress.toString() << ":" << rtmp.Port() << Qt::endl;

    // The sharing relay last: by default it takes any free port, which must not
    // be one the web service or the media application was told to use. The
    // configuration the web service hands out reads the port it got; no request
    // is answered before the event loop runs.
    if (!shareRelay.Listen(options.listenAddress, options.sharePort, &error)) {
        err << "meetingd: cannot start the sharing relay on " << options.listenAddress.toString() << ":"
            << options.sharePort << ": " << error << Qt::endl;
        return 1;
    }
    options.sharePort = shareRelay.Port();
    err << "meetingd: sharing relay on " << options.listenAddress.toString() << ":" << options.sharePort << Qt::endl;

    // An orderly stop: no new connections, the clients told by the end of
    // their connections, the database closed, exit code 0.
    QSocketNotifier stopNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [&] {
        char number = 0;
        [[maybe_unused]] const ssize_t n = read(g_signalPipe[0], &number, 1);
        stopNotifier.setEnabled(false);
        err << "meetingd: stopping on " << (number == SIGINT ? "SIGINT" : "SIGTERM") << Qt::endl;
        http.Close();
        rtmp.Stop();
        database.Close();
        err << "meetingd: stopped" << Qt::endl;
        QCoreApplication::quit();
    });
    return app.exec();
}
