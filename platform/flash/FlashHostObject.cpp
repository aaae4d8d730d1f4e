#include "FlashHostObject.h"

#include "FlashLog.h"

FlashHostObject::FlashHostObject(QObject* parent) : QObject(parent) {}

void FlashHostObject::flashCall(const QString& request) {
    if (request.size() > kMaxRequestLength) {
        qCWarning(lcFlash) << "movie request of" << request.size() << "characters dropped";
        return;
    }
    emit Request(request);
}
