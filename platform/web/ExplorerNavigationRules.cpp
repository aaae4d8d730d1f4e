/*
 * Decides which addresses may load and which flags a navigation reports. HostRequested counts the
 * loads the host asks for, Decide uses up one count when a typed main-frame navigation arrives,
 * and Started records whether the document now loading is the host's; until DocumentLoaded, its
 * redirects and inner frames then report 0 as well. For example, Navigate raises the count to 1,
 * the typed start lowers it to 0 with flags 0, a redirect reports 0, and a navigation of kind
 * Other after loading reports 0x10.
 */
#include "ExplorerNavigationRules.h"

#include <array>

namespace {

using Kind = ExplorerNavigationRules::NavigationKind;

// The nonzero flags a navigation the host did not ask for reports, one bit per
// cause so that a log tells them apart.
struct KindFlags {
    Kind kind;
    int flags;
};
constexpr std::array kForeignFlags = {
    KindFlags{Kind::LinkClicked, 0x01}, KindFlags{Kind::FormSubmitted, 0x02}, KindFlags{Kind::BackForward, 0x04},
    KindFlags{Kind::Reload, 0x08},      KindFlags{Kind::Other, 0x10},         KindFlags{Kind::Redirect, 0x20},
    KindFlags{Kind::Typed, 0x40},
};

int ForeignFlags(Kind kind) {
    for (const KindFlags& row : kForeignFlags)
        if (row.kind == kind) return row.flags;
    // A kind without a row still gets a nonzero value, since 0 would pass it off as the host's
    // own.
    return 0x10;
}

constexpr std::array kNetworkSchemes = {"http", "https"};
constexpr std::array kResourceSchemes = {"http", "https", "data", "blob"};
constexpr std::array kMeetingSchemes = {"ivra"};

template <size_t N>
bool SchemeIn(const QUrl& url, const std::array<const char*, N>& schemes) {
    for (const char* scheme : schemes)
        if (url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool IsAbout(const QUrl& url, const char* page) {
    return url.scheme() == QLatin1String("about") && url.path() == QLatin1String(page);
}

}  // namespace

int ExplorerNavigationRules::NewWindowFlags(bool userInitiated) {
    return userInitiated ? kNewWindowUserFlags : kNewWindowScriptFlags;
}

bool ExplorerNavigationRules::IsLoadableAddress(const QUrl& url, bool mainFrame) {
    if (!url.isValid()) return false;
    // A network address needs a host: "http:" alone is refused.
    if (SchemeIn(url, kNetworkSchemes)) return !url.host().isEmpty();
    if (IsAbout(url, "blank")) return true;
    return !mainFrame && IsAbout(url, "srcdoc");
}

bool ExplorerNavigationRules::IsLoadableResource(const QUrl& url) {
    return url.isValid() && SchemeIn(url, kResourceSchemes);
}

bool ExplorerNavigationRules::IsMeetingAddress(const QUrl& url) {
    return url.isValid() && SchemeIn(url, kMeetingSchemes);
}

bool ExplorerNavigationRules::HostRequested(const QUrl& url) {
    if (!IsLoadableAddress(url, true)) return false;
    // At 8 the count stays put, yet the request is still accepted.
    if (m_nPendingHostRequests < kMaxPendingHostRequests) ++m_nPendingHostRequests;
    return true;
}

ExplorerNavigationRules::NavigationDecision ExplorerNavigationRules::Decide(const QUrl& url, NavigationKind kind,
                                                                            bool mainFrame) {
    NavigationDecision decision;
    decision.loadable = IsLoadableAddress(url, mainFrame);
    // A meeting address is not in kNetworkSchemes, so loadable is false as well; a caller must
    // look at meetingLink first.
    decision.meetingLink = kind == Kind::LinkClicked && IsMeetingAddress(url);
    if (mainFrame && kind == Kind::Typed && m_nPendingHostRequests > 0) {
        // Only Navigate loads with "typed": the view has no address bar and
        // takes no dropped links.
        --m_nPendingHostRequests;
        decision.flags = 0;
    } else if (mainFrame && kind == Kind::Redirect && m_hostDocumentLoading) {
        decision.flags = 0;
    } else if (!mainFrame && m_hostDocumentLoading && kind != Kind::LinkClicked && kind != Kind::FormSubmitted) {
        // The frames of the document the host asked for, while it loads.
        decision.flags = 0;
    } else {
        decision.flags = ForeignFlags(kind);
    }
    return decision;
}

void ExplorerNavigationRules::Started(const NavigationDecision& decision, bool mainFrame) {
    // A main-frame navigation with other flags, such as a click with 0x01, clears the state, so
    // the frames of that page report nonzero. Inner frames leave it as it is.
    if (mainFrame) m_hostDocumentLoading = decision.loadable && decision.flags == 0;
}
