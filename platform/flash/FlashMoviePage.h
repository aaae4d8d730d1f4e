#pragma once

#include <QUrl>
#include <QWebEnginePage>

// The page a movie runs in. The movie may move between pages of its own
// origin, but never takes the host bridge to another site; its console goes
// to the flash diagnostics category.
class FlashMoviePage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit FlashMoviePage(QObject* parent = nullptr);

    // The movie about to be loaded; navigations stay within its origin.
    void SetMovieUrl(const QUrl& url);

    static bool IsSameOrigin(const QUrl& a, const QUrl& b);

Q_SIGNALS:
    // The movie tried to leave its origin and stayed where it was.
    void NavigationRefused(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceId) override;

private:
    QUrl m_movieUrl;
};
