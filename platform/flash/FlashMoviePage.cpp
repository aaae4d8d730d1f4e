#include "FlashMoviePage.h"

#include "FlashLog.h"

FlashMoviePage::FlashMoviePage(QObject* parent) : QWebEnginePage(parent) {}

void FlashMoviePage::SetMovieUrl(const QUrl& url) { m_movieUrl = url; }

bool FlashMoviePage::IsSameOrigin(const QUrl& a, const QUrl& b) {
    if (a.scheme() != b.scheme()) return false;
    // Local movies have no host; any local file is the same place.
    if (a.isLocalFile() || a.scheme() == QLatin1String("qrc")) return true;
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

bool FlashMoviePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame || url == QUrl(QStringLiteral("about:blank"))) return true;
    if (IsSameOrigin(url, m_movieUrl)) return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    qCWarning(lcFlash) << "movie navigation to" << url.toDisplayString() << "refused";
    Q_EMIT NavigationRefused(url);
    return false;
}

void FlashMoviePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                              int lineNumber, const QString& sourceId) {
    if (level == ErrorMessageLevel)
        qCWarning(lcFlash).noquote() << sourceId << lineNumber << message;
    else
        qCDebug(lcFlash).noquote() << sourceId << lineNumber << message;
}
