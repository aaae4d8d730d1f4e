#include "FlashMoviePage.h"

#include "FlashLog.h"

namespace {

// The port an address reaches: one that names its scheme's default port is the
// same place as one that names none (the browser drops ":80" from the pages it loads).
int EffectivePort(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    int defaultPort = -1;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        defaultPort = 80;
    else if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        defaultPort = 443;
    return url.port(defaultPort);
}

}  // namespace

FlashMoviePage::FlashMoviePage(QObject* parent) : QWebEnginePage(parent) {}

void FlashMoviePage::SetMovieUrl(const QUrl& url) { m_movieUrl = url; }

bool FlashMoviePage::IsSameOrigin(const QUrl& a, const QUrl& b) {
    if (a.scheme().compare(b.scheme(), Qt::CaseInsensitive) != 0) return false;
    // Local movies have no host; any local file is the same place.
    if (a.isLocalFile() || a.scheme() == QLatin1String("qrc")) return true;
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && EffectivePort(a) == EffectivePort(b);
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
