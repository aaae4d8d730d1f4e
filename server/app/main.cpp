// meetingd: the local meeting server. One process serves the web service,
// uploads, downloads and web content over HTTP, and the media application over
// RTMP, from one SQLite database.

#include "ChairGrants.h"
#include "DemoSeed.h"
#include "EpollEventDispatcher.h"
#include "MeetingHttpServer.h"
#include "MeetingRtmpServer.h"
#include "ServerDatabase.h"
#include "ServerOptions.h"
#include "ShareRelay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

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

// Fills `options` from the command line; false with a message on bad input.
bool ReadOptions(const QCoreApplication& app, ServerOptions* options, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local meeting server: web service, uploads and media."));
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
    parser.addOptions({listen, rtmpPort, sharePort, httpPort, db, data, web, openMedia, silence});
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
    // Before the application object: Qt's own loops poll every socket on every turn.
    QCoreApplication::setEventDispatcher(new EpollEventDispatcher);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("meetingd"));
    QTextStream err(stderr);

    ServerOptions options;
    QString error;
    if (!ReadOptions(app, &options, &error)) {
        err << "meetingd: " << error << Qt::endl;
        return 2;
    }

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

    // The sharing relay first: the configuration the web service hands out names its port.
    ShareRelay shareRelay;
    if (!shareRelay.Listen(options.listenAddress, options.sharePort, &error)) {
        err << "meetingd: cannot start the sharing relay on " << options.listenAddress.toString() << ":"
            << options.sharePort << ": " << error << Qt::endl;
        return 1;
    }
    options.sharePort = shareRelay.Port();
    err << "meetingd: sharing relay on " << options.listenAddress.toString() << ":" << options.sharePort << Qt::endl;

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
    rtmpSettings.room.chairGrants = &chairGrants;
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
    MeetingRtmpServer rtmp(rtmpSettings);
    if (!rtmp.Start(options.listenAddress, options.rtmpPort, options.databasePath, &error)) {
        err << "meetingd: cannot start the media application on " << options.listenAddress.toString() << ":"
            << options.rtmpPort << ": " << error << Qt::endl;
        return 1;
    }
    err << "meetingd: media application on rtmp://" << options.listenAddress.toString() << ":" << rtmp.Port() << Qt::endl;

    return app.exec();
}
