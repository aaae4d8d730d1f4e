#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Blocks every resource request of the browser's pages that is not a network
// address (local files above all), whatever the page's own origin allows.
class ExplorerRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};
