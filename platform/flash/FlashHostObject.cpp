/*
 * Turns each movie request within the length limit into a signal, and ignores deferred deletion.
 */
#include "FlashHostObject.h"

#include "FlashLog.h"

#include <QEvent>

FlashHostObject::FlashHostObject(QObject* parent) : QObject(parent) {}

void FlashHostObject::flashCall(const QString& request) {
    if (request.size() > kMaxRequestLength) {
        qCWarning(lcFlash) << "movie request of" << request.size() << "characters dropped";
        return;
    }
    Q_EMIT Request(request);
}

bool FlashHostObject::event(QEvent* event) {
    // deleteLater only posts this event; returning true keeps QObject from acting on it.
    if (event->type() == QEvent::DeferredDelete) {
        qCWarning(lcFlash) << "movie tried to delete the host bridge";
        return true;
    }
    return QObject::event(event);
}
