/*
 * Readies the browser engine for the process, then gives the meeting window's data area a maker
 * that builds a whiteboard and a shared web page. Each page is handed over twice: as an owning
 * pointer and as a bare pointer for calls, both to the same object.
 */
#include "DataAreaPages.h"

#include "CShareIEDlg.h"
#include "CWBDialog.h"
#include "DataAreaController.h"

#include <QCoreApplication>

#include <cstdlib>
#include <unistd.h>

void PrepareDataAreaPages()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium refuses to run as root inside its sandbox.
    if (::geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

void InstallDataAreaPages()
{
    DataAreaController::SetPageMaker([](const QString& webBaseUrl, IWhiteboardOutbox& outbox,
                                        std::function<void(const QString&)> publishAddress) {
        DataAreaPages pages;
        auto whiteboard = std::make_unique<CWBDialog>(webBaseUrl, &outbox);
        pages.whiteboardCalls = whiteboard.get();
        // The closure holds a bare pointer, so it must not be called once the whiteboard page is
        // gone.
        pages.setScreenshotTool = [board = whiteboard.get()](std::function<bool()> allowed, std::function<void()> run) {
            board->SetScreenshotTool(std::move(allowed), std::move(run));
        };
        pages.whiteboard = std::move(whiteboard);
        auto web = std::make_unique<CShareIEDlg>();
        QObject::connect(web.get(), &CShareIEDlg::PublishAddress, web.get(),
                         [publishAddress](const QString& address) { publishAddress(address); });
        pages.shareIECalls = web.get();
        pages.shareIE = std::move(web);
        return pages;
    });
}
