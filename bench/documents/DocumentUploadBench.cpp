/*
 * Times pdftoppm run directly on a generated PDF, then the same PDF posted as a form to a
 * MeetingHttpServer running inside this process. The upload benchmark first seeds a temporary
 * database, starts the server and makes one web-service call, all outside the timed loop. Each
 * iteration then builds a form, posts it and runs a local event loop until the reply finishes or a
 * timer gives up. The start of the reply's text decides whether the upload counts as a success.
 */
#include <benchmark/benchmark.h>

#include "DemoSeed.h"
#include "MeetingHttpServer.h"
#include "SampleDocuments.h"
#include "ServerDatabase.h"
#include "ServerOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// What a 20-page PDF costs from the upload to meetingd's reply (the pages
// exist then), against the renderer alone on the same file with the same
// arguments: the rest is meetingd's share (form, copies, queue, database).
namespace {

constexpr int kPages = 20;

QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "documents_upload_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

QByteArray Document()
{
    // Built on the first call and kept, so both benchmarks work on the same bytes.
    static const QByteArray pdf = SampleDocuments::PdfWithPages(kPages);
    return pdf;
}

void PdftoppmAlone(benchmark::State& state)
{
    App();
    QTemporaryDir dir;
    const QString input = dir.filePath("paper.pdf");
    QFile file(input);
    file.open(QIODevice::WriteOnly);
    file.write(Document());
    file.close();
    for (auto _ : state) {
        QProcess renderer;
        // A height of -1 keeps the page's proportions at a width of 1280. The last-page limit of
        // 500 is never reached with 20 pages, and later iterations overwrite the same page files.
        renderer.start("pdftoppm", {"-png", "-scale-to-x", "1280", "-scale-to-y", "-1", "-l", "500", input, dir.filePath("page")});
        // waitForFinished also returns false when the program could not be started, so a missing
        // pdftoppm ends up here as well.
        if (!renderer.waitForFinished(60000) || renderer.exitCode() != 0)
            state.SkipWithError("pdftoppm failed");
    }
}

void MeetingdUploadToReply(benchmark::State& state)
{
    App();
    QTemporaryDir dir;
    ServerDatabase database;
    QString error;
    DemoLogin demo;
    if (!database.Open(dir.filePath("meetingd.db"), &error) || !DemoSeed::Seed(database, "127.0.0.1", 1935, &demo)) {
        state.SkipWithError("no database");
        return;
    }
    ServerOptions options;
    // With port 0 the system picks a free port; the URLs below use the one Listen returns.
    options.httpPort = 0;
    options.dataDir = dir.filePath("data");
    // The web service alone: every session stands as a participant of the meeting its upload names.
    options.standing = [](const StandingQuestion& question) {
        MeetingStanding standing;
        standing.participantId = 7;
        standing.meetingId = question.meetingId;
        return standing;
    };
    // Declared after the database, so it is destroyed before it.
    auto server = std::make_unique<MeetingHttpServer>(database, options);
    const quint16 port = server->Listen();
    QNetworkAccessManager network;
    {
        // A first web-service call opens the session uploads need; the
        // manager's cookie jar sends it with every upload.
        QNetworkRequest call(QUrl(QString("http://127.0.0.1:%1/amfphp/json.php/Config.getversion").arg(port)));
        call.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = network.post(call, QByteArray("0=20131204&1=1"));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Ends the wait after 10 seconds if no reply comes. The loop is the timer's context
        // object, so a timer still pending when the loop is destroyed does nothing.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
    }
    for (auto _ : state) {
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"Filedata\"; filename=\"paper.pdf\"");
        file.setBody(Document());
        multipart->append(file);
        // Only the first entry spells out the pair type; the list's element type is deduced from
        // it and the other entries convert to it.
        for (const auto& [name, value] : {std::pair<const char*, const char*>{"meetingid", "1001"}, {"sender", "Bench"},
                 {"conversion", "1"}, {"fileOldname", "paper.pdf"}}) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QString("form-data; name=\"%1\"").arg(name));
            part.setBody(value);
            multipart->append(part);
        }
        QNetworkReply* reply = network.post(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/upload").arg(port))), multipart);
        // The form must outlive the transfer that reads from it; as a child of the reply it is
        // deleted together with it.
        multipart->setParent(reply);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        // A wait that timed out normally leaves nothing to read, so it fails this test like a
        // refusal. The 1001 in the path is the meetingid sent in the form.
        if (!reply->readAll().startsWith("uploads/1001/doc"))
            state.SkipWithError("the upload was refused");
        // Deletion waits until an event loop runs again, such as the one in the next iteration.
        reply->deleteLater();
    }
}

// Wall-clock time is needed here because the rendering happens in another process, whose work this
// thread's CPU time would not show.
BENCHMARK(PdftoppmAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(MeetingdUploadToReply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
