// Gallery pages of the messenger plug-in: its meeting window with a local
// page under the fixed caption, and its capture-region frame.
#include "CCapDlg.h"
#include "CMeetingDlg.h"
#include "GalleryRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWebEngineView>

#include <cstdlib>

namespace {

// A messenger's client that is not connected anywhere.
class IdleClient : public messenger::CRtmpClient
{
public:
    void CloseSession(int) override {}
    void StartSession(IMeetingWindowSink*, HWND, int) override {}
    void SetCaptureWindowMinimized(bool) override {}
};

} // namespace

GALLERY_PAGE("dialog-messenger-meeting")
{
    // The page view is the gallery's only web engine: it runs here as root
    // without a GPU, so without its sandbox and in software.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-background-networking --no-first-run", 0);
    IdleClient client;
    CMeetingDlg dialog(&client, QStringLiteral("about:blank"), QString());
    if (dialog.Show(false) != 1)
        return;
    dialog.showNormal();
    dialog.resize(848, 472);
    if (auto* view = dialog.findChild<QWebEngineView*>()) {
        bool loaded = false;
        QObject::connect(view, &QWebEngineView::loadFinished, [&loaded](bool) { loaded = true; });
        view->setHtml(QStringLiteral("<html><body style=\"font-family:sans-serif\"><h1>Meeting 1001</h1>"
                                     "<p>Welcome.</p></body></html>"));
        QElapsedTimer clock;
        clock.start();
        while (!loaded && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    context.Shot(QStringLiteral("page"), dialog);
    dialog.Close();
}

GALLERY_PAGE("dialog-messenger-capture-frame")
{
    CCapDlg frame(nullptr, CCapDlg::Variant::Messenger);
    frame.Create(nullptr, false);
    frame.ShowFrame();
    context.Shot(QStringLiteral("shown"), frame);
}
