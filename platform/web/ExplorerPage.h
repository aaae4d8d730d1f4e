#pragma once

#include "ExplorerNavigationRules.h"

#include <QWebEnginePage>

class QWebEngineProfile;

// The page of the web browser control: every navigation passes the rules and
// is offered to the host, which may cancel it; new windows never open, the
// host is told of them instead.
class ExplorerPage : public QWebEnginePage {
    Q_OBJECT
public:
    ExplorerPage(QWebEngineProfile* profile, QObject* parent);

    // Loads url as a navigation the host asked for. False when the address
    // may not load (nothing happens then).
    bool NavigateByHost(const QUrl& url);

Q_SIGNALS:
    // A navigation is about to start; set *cancel to keep the page where it is.
    void NavigationStarting(const QUrl& url, int flags, bool topLevelFrame, bool* cancel);
    // A page asked for a new window, which was not opened.
    void NewWindowRequested(const QUrl& url, int flags);
    // The user clicked a link to a meeting address; the page stays where it is.
    void MeetingLinkClicked(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceId) override;

private:
    ExplorerNavigationRules m_rules;
};
