// Gallery pages of the screenshot overlay over a fixed picture: before a
// selection (the hint alone) and with a selection and its two buttons.
#include "CCatchScreenDlg.h"
#include "GalleryRegistry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

QImage Desktop()
{
    QImage image(640, 420, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 140));
    QPainter painter(&image);
    painter.fillRect(QRect(260, 120, 300, 200), QColor(235, 235, 235));
    painter.fillRect(QRect(260, 120, 300, 24), QColor(60, 60, 200));
    painter.fillRect(QRect(300, 180, 120, 80), QColor(200, 60, 60));
    return image;
}

void Mouse(QWidget& widget, QEvent::Type type, QPoint point)
{
    // Qt's buttons value is the state after the event, so a release of the only button reports
    // none held.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

GALLERY_PAGE("screenshot-overlay")
{
    for (bool selected : {false, true}) {
        // A new overlay for each shot, so the start picture carries nothing over from a selection.
        CCatchScreenDlg overlay(Desktop(), CCatchScreenDlg::Host());
        overlay.setWindowFlags(Qt::Widget);
        overlay.resize(640, 420);
        if (selected) {
            // The selection starts 4 further in, at (300,180), exactly the red block's corner, and
            // ends 10 beyond its far corner.
            Mouse(overlay, QEvent::MouseButtonPress, {296, 176});
            Mouse(overlay, QEvent::MouseMove, {430, 270});
            Mouse(overlay, QEvent::MouseButtonRelease, {430, 270});
        }
        // Lets posted events, such as pending layout or repaint requests, run before the picture
        // is taken.
        QCoreApplication::processEvents();
        context.Shot(selected ? QStringLiteral("selection") : QStringLiteral("start"), overlay);
    }
    // While the button is down: the box beside the cursor.
    CCatchScreenDlg overlay(Desktop(), CCatchScreenDlg::Host());
    overlay.setWindowFlags(Qt::Widget);
    overlay.resize(640, 420);
    Mouse(overlay, QEvent::MouseButtonPress, {196, 176});
    // No release follows, since the box is shown only while the button is down. The selection is
    // (200,180)-(380,300).
    Mouse(overlay, QEvent::MouseMove, {380, 300});
    QCoreApplication::processEvents();
    context.Shot(QStringLiteral("dragging"), overlay);
}
