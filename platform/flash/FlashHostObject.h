#pragma once

#include <QObject>
#include <QString>

// The object a movie reaches through the web channel as "flashHost". Its one
// entry takes the movie's ExternalInterface request and hands it on unchanged;
// requests beyond a sane size are dropped, since the page is outside input.
// The channel also offers the page QObject's deleteLater; the object ignores
// deferred deletion and goes only with its owner.
class FlashHostObject : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxRequestLength = 4 * 1024 * 1024;

    explicit FlashHostObject(QObject* parent = nullptr);

    Q_INVOKABLE void flashCall(const QString& request);

Q_SIGNALS:
    void Request(const QString& request);

protected:
    bool event(QEvent* event) override;
};
