// Gallery pages of the whiteboard: the movie loaded, with the drawing tools
// for the data control's holder and grey for a participant who only watches,
// its toolbar in the page's language.
#include "CWBDialog.h"
#include "GalleryRegistry.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdlib>

// The browser engine (Chromium) is not instrumented: sanitizer builds leave the
// page out, as they leave out the browser's tests; the optimised build draws it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define WHITEBOARD_GALLERY_SKIPPED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define WHITEBOARD_GALLERY_SKIPPED 1
#endif
#endif

#ifndef WHITEBOARD_GALLERY_SKIPPED

namespace {

// The movie's files in the source tree: the tests name the tree, a build
// folder inside it finds it two levels above its programs.
QString MovieFolder()
{
    QString root = qEnvironmentVariable("TESSALY_SOURCE_DIR");
    if (root.isEmpty())
        root = QCoreApplication::applicationDirPath() + QStringLiteral("/../..");
    return QDir::cleanPath(root + QStringLiteral("/data/web/static/flex/wb"));
}

std::string ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

QString LocaleOf(const QString& language)
{
    if (language == QLatin1String("CN"))
        return QStringLiteral("zh_CN");
    if (language == QLatin1String("TW"))
        return QStringLiteral("zh_TW");
    if (language == QLatin1String("JP"))
        return QStringLiteral("ja_JP");
    return QStringLiteral("en_US");
}

AMFVariant Args(std::initializer_list<AMFVariant> values)
{
    AMFVariant args = AMFVariant::MakeArray();
    for (const AMFVariant& value : values)
        args.PushToArray(value);
    return args;
}

// Lets the movie take its calls and paint.
void Settle(const CWBDialog& board, int extraMs)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && (!board.IsReady() || board.PendingCalls() != 0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QDeadlineTimer paint(extraMs);
    while (!paint.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

} // namespace

GALLERY_PAGE("whiteboard")
{
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS",
           "--no-sandbox --disable-gpu --disable-background-networking --disable-component-update --no-first-run", 0);
    const std::string page = ReadFile(MovieFolder() + QStringLiteral("/index.html"));
    const std::string script = ReadFile(MovieFolder() + QStringLiteral("/wb.js"));
    if (page.empty() || script.empty())
        return;
    // The movie as meetingd serves it, from a server of the page's own.
    TestHttpServer server;
    server.Route("/static/flex/wb/Brisela.swf", HttpReply{.contentType = "text/html", .body = page});
    server.Route("/static/flex/wb/wb.js", HttpReply{.contentType = "application/javascript", .body = script});
    if (!server.Start())
        return;
    CWBDialog board(QString::fromStdString(server.BaseUrl()), nullptr);
    board.Create(nullptr, false);
    board.resize(640, 480);
    board.show();
    board.CallFlash("InitWB", Args({AMFVariant("1001"), AMFVariant(7u), AMFVariant("Ann"), AMFVariant(""),
                                    AMFVariant(false), AMFVariant(LocaleOf(context.Language()).toStdString())}));
    AMFVariant whiteboard = AMFVariant::MakeObject();
    whiteboard["m_FileID"] = 0;
    whiteboard["m_DocType"] = 1;
    whiteboard["m_FileType"] = ".baiban";
    whiteboard["m_PageCount"] = 1;
    whiteboard["m_NewFileName"] = "";
    whiteboard["m_curPageNum"] = 1;
    board.CallFlash("ShowPage", Args({whiteboard}));
    board.CallFlash("ControlStatusChange", Args({AMFVariant(1u)}));
    Settle(board, 1500);
    context.Shot(QStringLiteral("drawing"), board);

    board.CallFlash("ControlStatusChange", Args({AMFVariant(0u)}));
    Settle(board, 500);
    context.Shot(QStringLiteral("watching"), board);
}
#endif
