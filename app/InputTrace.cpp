/*
 * Logs where mouse presses and releases arrive, by watching the events of the whole application.
 * The constructor hooks the filter onto the application object, so it sees an event before its
 * receiver does. Both the native window and the widgets get a line, so the log shows how far a
 * click came.
 */
#include "InputTrace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QWidget>

Q_LOGGING_CATEGORY(lcInput, "tessaly.input", QtWarningMsg)

InputTrace::InputTrace(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool InputTrace::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    // Leaves before any text is put together, so an ordinary run with the category off pays almost
    // nothing per click.
    if (!lcInput().isInfoEnabled())
        return false;
    // A widget's event is seen once for each parent it is passed on to; the
    // window's own, before any widget has it, tells that the program saw it.
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const QPoint at = mouse->globalPosition().toPoint();
    const char* what = type == QEvent::MouseButtonPress ? "press" : "release";
    if (const auto* widget = qobject_cast<const QWidget*>(watched)) {
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        qCInfo(lcInput).noquote().nospace()
            << what << " at " << at.x() << "," << at.y() << " on " << widget->metaObject()->className()
            << (widget->objectName().isEmpty() ? QString() : QLatin1Char(' ') + widget->objectName())
            << (button ? QStringLiteral(" \"") + button->text() + QLatin1Char('"') : QString())
            << (widget->isEnabled() ? "" : " (disabled)") << " in \"" << widget->window()->windowTitle() << '"';
    } else if (watched->isWindowType()) {
        qCInfo(lcInput).noquote().nospace()
            << what << " at " << at.x() << "," << at.y() << " reached the window " << watched->metaObject()->className();
    }
    // False passes the event on: the trace must not swallow a click.
    return false;
}
