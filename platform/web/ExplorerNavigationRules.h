#pragma once

#include <QUrl>

// The decisions of the web browser control, apart from the view so that tests
// drive them without a browser engine: which addresses load at all, and the
// flags value each navigation and new window reports to the host.
//
// Flags follow the browser control's rule that callers rely on: 0 for every
// navigation the host asked for (through Navigate), including the redirects of
// that navigation and the inner frames its document loads; any other
// navigation (a click, a form, a script, history, reload) reports a nonzero
// value, so that a host that only follows a page can refuse it.
class ExplorerNavigationRules {
public:
    // How the engine says a navigation started.
    enum class NavigationKind { LinkClicked, Typed, FormSubmitted, BackForward, Reload, Other, Redirect };

    struct NavigationDecision {
        bool loadable = false;  // the address may load at all
        int flags = 0;          // what BeforeNavigate2 reports
        bool meetingLink = false;  // a meeting address the user clicked: handed to the host, never loaded
    };

    // A new window the user opened (a click) reports 6, the browser control's
    // "user initiated, first window" value; one a script opened reports 0.
    static constexpr int kNewWindowUserFlags = 6;
    static constexpr int kNewWindowScriptFlags = 0;
    static int NewWindowFlags(bool userInitiated);

    // Only http and https pages load, plus the empty page (a player stops
    // by navigating to "about:blank"); inner frames may also be inline
    // ("about:srcdoc"). No local files and no other schemes.
    static bool IsLoadableAddress(const QUrl& url, bool mainFrame);
    // What a page may fetch as a resource: network addresses and data the
    // page made itself (data:, blob:); never local files or other schemes.
    static bool IsLoadableResource(const QUrl& url);
    // A meeting address ("ivra://...", the scheme the program registers).
    // It never loads; a click on one is handed to the host, which may start
    // the program with it. Scripts, redirects and typed loads get nothing.
    static bool IsMeetingAddress(const QUrl& url);

    // The host asks for a navigation. False when the address may not load.
    bool HostRequested(const QUrl& url);

    // The engine reports a navigation about to start; consumes the host's
    // request when this is it.
    NavigationDecision Decide(const QUrl& url, NavigationKind kind, bool mainFrame);

    // The navigation went ahead (not refused, not cancelled by the host).
    void Started(const NavigationDecision& decision, bool mainFrame);

    // The top-level document finished loading: frames it adds later are its
    // own doing, not the host's.
    void DocumentLoaded() { m_hostDocumentLoading = false; }

    bool IsHostDocumentLoading() const { return m_hostDocumentLoading; }

private:
    // A burst of host requests larger than this is collapsed: only the last
    // one reaches the engine anyway.
    static constexpr int kMaxPendingHostRequests = 8;

    int m_nPendingHostRequests = 0;
    bool m_hostDocumentLoading = false;
};
