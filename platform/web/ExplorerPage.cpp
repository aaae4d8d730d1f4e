/*
 * Puts ExplorerNavigationRules between the engine and the host. NavigateByHost registers the
 * host's request and starts the load; the engine then calls acceptNavigationRequest, which has the
 * rules judge the navigation, offers it to the host through NavigationStarting and returns whether
 * it goes ahead.
 */
#include "ExplorerPage.h"

#include "ExplorerLog.h"

#include <QWebEngineNewWindowRequest>

#include <array>

namespace {

using Kind = ExplorerNavigationRules::NavigationKind;

struct TypeKind {
    QWebEnginePage::NavigationType type;
    Kind kind;
};
constexpr std::array kTypeKinds = {
    TypeKind{QWebEnginePage::NavigationTypeLinkClicked, Kind::LinkClicked},
    TypeKind{QWebEnginePage::NavigationTypeTyped, Kind::Typed},
    TypeKind{QWebEnginePage::NavigationTypeFormSubmitted, Kind::FormSubmitted},
    TypeKind{QWebEnginePage::NavigationTypeBackForward, Kind::BackForward},
    TypeKind{QWebEnginePage::NavigationTypeReload, Kind::Reload},
    TypeKind{QWebEnginePage::NavigationTypeRedirect, Kind::Redirect},
};

Kind KindOf(QWebEnginePage::NavigationType type) {
    for (const TypeKind& row : kTypeKinds)
        if (row.type == type) return row.kind;
    // Types without a row count as Other, so they are still judged and reported.
    return Kind::Other;
}

}  // namespace

ExplorerPage::ExplorerPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    // A failed load ends the host's document too, so the result is ignored.
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool) { m_rules.DocumentLoaded(); });
    // Not opening the window (no openIn) refuses it.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        Q_EMIT NewWindowRequested(request.requestedUrl(),
                                  ExplorerNavigationRules::NewWindowFlags(request.isUserInitiated()));
    });
}

bool ExplorerPage::NavigateByHost(const QUrl& url) {
    // Registered before load(), so that the count is there when the engine asks; otherwise the
    // host's own load would report 0x40.
    if (!m_rules.HostRequested(url)) {
        qCWarning(lcExplorer) << "address" << url.toString() << "refused: only http and https load";
        return false;
    }
    load(url);
    return true;
}

bool ExplorerPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    const ExplorerNavigationRules::NavigationDecision decision = m_rules.Decide(url, KindOf(type), isMainFrame);
    if (decision.meetingLink) {
        qCInfo(lcExplorer) << "meeting link handed to the host";
        // Handled before the loadable test, which would refuse the address without telling the
        // host.
        Q_EMIT MeetingLinkClicked(url);
        return false;
    }
    if (!decision.loadable) {
        qCInfo(lcExplorer) << "navigation to" << url.scheme() << "address refused";
        return false;
    }
    // Stays false when nobody is connected, so the navigation then goes ahead.
    bool cancel = false;
    Q_EMIT NavigationStarting(url, decision.flags, isMainFrame, &cancel);
    if (cancel) return false;
    // Reached only by accepted navigations; a refused one must not change whose document is
    // loading.
    m_rules.Started(decision, isMainFrame);
    return true;
}

void ExplorerPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int lineNumber,
                                            const QString& sourceId) {
    qCDebug(lcExplorer) << sourceId << lineNumber << message;
}
