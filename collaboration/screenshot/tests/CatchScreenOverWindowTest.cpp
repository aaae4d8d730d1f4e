// The screenshot overlay over a real window on a private Xvfb: the frozen
// screen comes from the X server, and the cut rectangle's BMP, clipboard
// picture and upload hold exactly the window's pixels there.

#include "CCatchScreenDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>

// Last: Xlib's macros would break the Qt headers.
#include "TestWindow.h"
#include "XvfbServer.h"

namespace {

QApplication* App()
{
    static int argc = 1;
    static char name[] = "collaboration_screenshot_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

void Mouse(QWidget& widget, QEvent::Type type, QPoint point)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The window: 300 x 200 at (50, 40), blue-grey, with a red square at (100, 50)
// of 60 x 60 inside it; the screen around it black.
constexpr QRect kWindow(50, 40, 300, 200);
constexpr QRect kSquare(150, 90, 60, 60);
constexpr QRgb kWindowColour = 0x336699;
constexpr QRgb kSquareColour = 0xCC2211;

QRgb Expected(int x, int y)
{
    if (kSquare.contains(x, y))
        return kSquareColour;
    return kWindow.contains(x, y) ? kWindowColour : 0;
}

TEST(CatchScreenOverWindow, TheCutHoldsTheWindowsPixels)
{
    App();
    XvfbServer server;
    ASSERT_TRUE(server.Start(640, 480, 24)) << "no Xvfb";
    TestWindow window;
    ASSERT_TRUE(window.Create(server.Name(), kWindow.x(), kWindow.y(), kWindow.width(), kWindow.height(), 0, "flat window",
                              kWindowColour));
    window.Fill(kSquare.x() - kWindow.x(), kSquare.y() - kWindow.y(), kSquare.width(), kSquare.height(), kSquareColour);
    window.Sync();

    // The overlay freezes the screen of the display the program runs on.
    const QByteArray kept = qgetenv("DISPLAY");
    qputenv("DISPLAY", QByteArray::fromStdString(server.Name()));
    const QImage frozen = CCatchScreenDlg::TakeFrozenScreen();
    if (kept.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", kept);
    ASSERT_EQ(frozen.size(), QSize(640, 480));

    QTemporaryDir folder;
    QStringList uploads;
    CCatchScreenDlg::Host host;
    host.picturesFolder = folder.path();
    host.displayName = QStringLiteral("Test");
    host.userId = 3;
    host.nextTransferId = [] { return 9; };
    host.upload = [&uploads](const QString& path) { uploads.append(path); };
    host.message = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    CCatchScreenDlg dialog(frozen, std::move(host));

    // A selection across the window's edge and its square: window, square and screen pixels.
    Mouse(dialog, QEvent::MouseButtonPress, {20, 20});
    Mouse(dialog, QEvent::MouseMove, {190, 130});
    Mouse(dialog, QEvent::MouseButtonRelease, {190, 130});
    const CRectTracker::Rect r = dialog.Tracker().m_rect;
    const QRect cut(r.left, r.top, r.right - r.left, r.bottom - r.top);
    ASSERT_TRUE(cut.contains(kWindow.topLeft()) && cut.intersects(kSquare)) << "the cut misses the window";
    dialog.OkButton()->click();
    ASSERT_EQ(uploads.size(), 1);

    QFile file(uploads[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bmp = file.readAll();
    const auto* p = reinterpret_cast<const uchar*>(bmp.constData());
    const int stride = (24 * cut.width() + 31) / 32 * 4;
    ASSERT_EQ(bmp.size(), 54 + stride * cut.height());
    ASSERT_EQ(qFromLittleEndian<qint32>(p + 18), cut.width());
    ASSERT_EQ(qFromLittleEndian<qint32>(p + 22), cut.height());
    int wrong = 0;
    for (int y = 0; y < cut.height(); ++y) {
        // Bottom row first, blue-green-red.
        const uchar* line = p + 54 + (cut.height() - 1 - y) * stride;
        for (int x = 0; x < cut.width(); ++x) {
            const QRgb want = Expected(cut.x() + x, cut.y() + y);
            const uchar* pixel = line + 3 * x;
            if (qRgb(pixel[2], pixel[1], pixel[0]) != (want | 0xFF000000u) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << cut.x() + x << "," << cut.y() + y << " is " << int(pixel[2]) << ","
                              << int(pixel[1]) << "," << int(pixel[0]);
        }
    }
    EXPECT_EQ(wrong, 0);

    const QImage clipboard = QApplication::clipboard()->image();
    ASSERT_EQ(clipboard.size(), cut.size());
    for (const QPoint& at : {kWindow.topLeft(), kSquare.topLeft(), QPoint(kWindow.x() - 1, kWindow.y())})
        EXPECT_EQ(clipboard.pixel(at - cut.topLeft()) & 0xFFFFFFu, Expected(at.x(), at.y())) << at.x() << "," << at.y();
}

} // namespace
