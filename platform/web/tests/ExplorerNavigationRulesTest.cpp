/*
 * Checks the navigation rules without a browser engine. Tables of addresses go through the static
 * checks, and sequences of calls go through a rules object, which keeps state between them.
 * HostRequested announces a navigation by the host, Decide judges one that the engine reports,
 * Started confirms that it goes ahead, and DocumentLoaded marks the top-level page as finished.
 * The tests pin down how these calls together decide whether the host sees flags 0 or something
 * else.
 */
#include "ExplorerNavigationRules.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Kind = ExplorerNavigationRules::NavigationKind;

// The frame kind changes the answer for about:srcdoc, which loads inside a frame but not as the
// top page. The scheme may be in either case, and an http address without a host is refused.
TEST(ExplorerNavigationRulesTest, OnlyNetworkPagesLoad) {
    struct Case {
        const char* url;
        bool mainFrame;
        bool loadable;
    };
    constexpr std::array kCases = {
        Case{"http://127.0.0.1:8080/a", true, true},
        Case{"https://example.org/", true, true},
        Case{"HTTPS://example.org/", true, true},
        Case{"about:blank", true, true},
        Case{"about:srcdoc", false, true},
        Case{"about:srcdoc", true, false},
        Case{"file:///etc/passwd", true, false},
        Case{"file:///etc/passwd", false, false},
        Case{"ftp://example.org/x", true, false},
        Case{"data:text/html,<b>x</b>", true, false},
        Case{"javascript:alert(1)", true, false},
        Case{"qrc:/tessaly/flash/flashExternal.js", true, false},
        Case{"http:///nohost", true, false},
        Case{"about:config", true, false},
        Case{"", true, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ExplorerNavigationRules::IsLoadableAddress(QUrl(QString::fromUtf8(c.url)), c.mainFrame), c.loadable)
            << c.url << (c.mainFrame ? " top" : " inner");
}

// Resources have a wider list than pages: data addresses pass here, though the test above refuses
// them as a page, and so do blob addresses.
TEST(ExplorerNavigationRulesTest, ResourcesNeverComeFromLocalFiles) {
    struct Case {
        const char* url;
        bool loadable;
    };
    constexpr std::array kCases = {
        Case{"http://127.0.0.1/a.png", true}, Case{"https://x.org/s.js", true},
        Case{"data:image/png;base64,AA", true}, Case{"blob:http://x.org/1", true},
        Case{"file:///etc/hostname", false},   Case{"ftp://x.org/f", false},
        Case{"qrc:/x", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ExplorerNavigationRules::IsLoadableResource(QUrl(QString::fromUtf8(c.url))), c.loadable) << c.url;
}

TEST(ExplorerNavigationRulesTest, NewWindowFlagsSayWhoOpenedIt) {
    EXPECT_EQ(ExplorerNavigationRules::NewWindowFlags(true), 6);
    EXPECT_EQ(ExplorerNavigationRules::NewWindowFlags(false), 0);
}

// The refused request must not count as a pending one, or the next typed navigation would pass as
// the host's.
TEST(ExplorerNavigationRulesTest, HostRequestOfALocalFileIsRefused) {
    ExplorerNavigationRules rules;
    EXPECT_FALSE(rules.HostRequested(QUrl(QStringLiteral("file:///etc/passwd"))));
    // And no request is left pending for the next "typed" navigation.
    EXPECT_NE(rules.Decide(QUrl(QStringLiteral("http://a.org/")), Kind::Typed, true).flags, 0);
}

// A navigation as the engine reports it, and the flags the host must see.
struct Step {
    // The test applies a step in a fixed order: first hostAsks, then documentLoaded, and only then
    // the navigation itself. So documentLoaded describes the state in which the navigation
    // arrives.
    const char* what;
    bool hostAsks;  // Navigate was called just before
    Kind kind;
    bool mainFrame;
    bool documentLoaded;  // the top-level document finished before this step
    bool hostFlags;       // flags 0 expected
};

// Each sequence runs on fresh rules, step by step.
struct Sequence {
    // Only the first count steps are used. A shorter sequence leaves the rest of the array zeroed,
    // with a null text, so the loop must stop at count.
    const char* name;
    std::array<Step, 4> steps;
    int count;
};

// Flags 0 pass from the host's navigation to its redirects and to frames loaded before the
// document finishes. In the second sequence the link comes after the load, so it is foreign, and
// its redirect inherits that. In the third, a click or form in a frame is foreign even during the
// load, while a frame added after it is foreign for being late. The last one has no earlier
// navigation that a redirect could inherit from.
constexpr std::array kSequences = {
    Sequence{"host navigation, its redirect and frames",
             {Step{"typed", true, Kind::Typed, true, false, true},
              Step{"redirect", false, Kind::Redirect, true, false, true},
              Step{"frame", false, Kind::Other, false, false, true},
              Step{"nested frame redirect", false, Kind::Redirect, false, false, true}},
             4},
    Sequence{"clicks and scripts after the host's page",
             {Step{"typed", true, Kind::Typed, true, false, true},
              Step{"link", false, Kind::LinkClicked, true, true, false},
              Step{"redirect of the link", false, Kind::Redirect, true, false, false},
              Step{"script", false, Kind::Other, true, true, false}},
             4},
    Sequence{"inner frame clicks and late frames",
             {Step{"typed", true, Kind::Typed, true, false, true},
              Step{"link in a frame while loading", false, Kind::LinkClicked, false, false, false},
              Step{"form in a frame while loading", false, Kind::FormSubmitted, false, false, false},
              Step{"frame a script adds later", false, Kind::Other, false, true, false}},
             4},
    Sequence{"history and reload",
             {Step{"back", false, Kind::BackForward, true, false, false},
              Step{"reload", false, Kind::Reload, true, false, false},
              Step{"form", false, Kind::FormSubmitted, true, false, false},
              Step{"typed without the host", false, Kind::Typed, true, false, false}},
             4},
    Sequence{"a redirect with no host navigation",
             {Step{"redirect", false, Kind::Redirect, true, false, false}},
             1},
};

TEST(ExplorerNavigationRulesTest, FlagsAreZeroOnlyForWhatTheHostAskedFor) {
    const QUrl url(QStringLiteral("http://127.0.0.1/page"));
    for (const Sequence& sequence : kSequences) {
        // Fresh rules for each sequence, so that no host request or started navigation carries
        // over from the one before.
        ExplorerNavigationRules rules;
        for (int i = 0; i < sequence.count; ++i) {
            const Step& step = sequence.steps[i];
            if (step.hostAsks) ASSERT_TRUE(rules.HostRequested(url));
            // Has to come before Decide, since it ends the time in which new frames still count as
            // part of the host's page.
            if (step.documentLoaded) rules.DocumentLoaded();
            const auto decision = rules.Decide(url, step.kind, step.mainFrame);
            EXPECT_TRUE(decision.loadable);
            // Only zero or nonzero is compared, so the exact value of foreign flags is left open.
            EXPECT_EQ(decision.flags == 0, step.hostFlags) << sequence.name << ": " << step.what;
            // Plays a host that cancels nothing. Later redirects and frames are judged by the
            // decision recorded here.
            rules.Started(decision, step.mainFrame);
        }
    }
}

// Decide alone does not make a navigation current. Without Started, a frame or redirect that
// follows has nothing of the host's to belong to and gets nonzero flags.
TEST(ExplorerNavigationRulesTest, CancelledHostNavigationLeavesTheFollowingPageForeign) {
    const QUrl url(QStringLiteral("http://127.0.0.1/page"));
    ExplorerNavigationRules rules;
    ASSERT_TRUE(rules.HostRequested(url));
    const auto typed = rules.Decide(url, Kind::Typed, true);
    EXPECT_EQ(typed.flags, 0);
    // The host cancelled it: Started is not called, so no frame rides on it.
    EXPECT_NE(rules.Decide(url, Kind::Other, false).flags, 0);
    EXPECT_NE(rules.Decide(url, Kind::Redirect, true).flags, 0);
}

// Requests are counted, not just remembered as a yes or no: two calls cover two typed navigations
// and the third is foreign. Decide itself uses one up, as Started is not called here.
TEST(ExplorerNavigationRulesTest, EachHostRequestCoversOneTypedNavigation) {
    const QUrl url(QStringLiteral("http://127.0.0.1/page"));
    ExplorerNavigationRules rules;
    ASSERT_TRUE(rules.HostRequested(url));
    ASSERT_TRUE(rules.HostRequested(url));
    EXPECT_EQ(rules.Decide(url, Kind::Typed, true).flags, 0);
    EXPECT_EQ(rules.Decide(url, Kind::Typed, true).flags, 0);
    EXPECT_NE(rules.Decide(url, Kind::Typed, true).flags, 0);
}

}  // namespace

namespace {

// Only a click on a meeting address goes to the host; nothing else of any
// scheme is handed over, and a meeting address never loads.
TEST(ExplorerNavigationRulesTest, OnlyAClickedMeetingAddressIsHandedToTheHost) {
    struct Case {
        const char* url;
        Kind kind;
        bool mainFrame;
        bool meetingLink;
    };
    // The first three rows are clicks, with the scheme in either case and in the top page or a
    // frame. The next four keep the address but change the kind, so nothing is handed over. The
    // others are clicks on near misses, such as a longer scheme or the meeting scheme inside a
    // path or a script.
    constexpr std::array kCases = {
        Case{"ivra://127.0.0.1/1001/Ann/0/0/0/1/52013/", Kind::LinkClicked, true, true},
        Case{"IVRA://127.0.0.1:8080/1001/Ann/0/0/0/1/52013/", Kind::LinkClicked, true, true},
        Case{"ivra://127.0.0.1/1001/Ann/0/0/0/1/52013/", Kind::LinkClicked, false, true},
        Case{"ivra://127.0.0.1/1001/Ann/0/0/0/1/52013/", Kind::Other, true, false},
        Case{"ivra://127.0.0.1/1001/Ann/0/0/0/1/52013/", Kind::Redirect, true, false},
        Case{"ivra://127.0.0.1/1001/Ann/0/0/0/1/52013/", Kind::Typed, true, false},
        Case{"ivra://127.0.0.1/1001/Ann/0/0/0/1/52013/", Kind::FormSubmitted, true, false},
        Case{"http://127.0.0.1/ivra://x", Kind::LinkClicked, true, false},
        Case{"ivrax://127.0.0.1/1001/", Kind::LinkClicked, true, false},
        Case{"mailto:a@example.org", Kind::LinkClicked, true, false},
        Case{"file:///usr/bin/tessaly", Kind::LinkClicked, true, false},
        Case{"javascript:location='ivra://x/1/2/3/4/5/6/7/'", Kind::LinkClicked, true, false},
    };
    for (const Case& c : kCases) {
        // No host request is pending in these rules, so the result depends on the row alone.
        ExplorerNavigationRules rules;
        const auto decision = rules.Decide(QUrl(QString::fromUtf8(c.url)), c.kind, c.mainFrame);
        EXPECT_EQ(decision.meetingLink, c.meetingLink) << c.url << " kind " << int(c.kind);
        // Checked for each kind of navigation, so a meeting address that is not handed over does
        // not load either.
        if (ExplorerNavigationRules::IsMeetingAddress(QUrl(QString::fromUtf8(c.url))))
            EXPECT_FALSE(decision.loadable) << c.url;
    }
}

}  // namespace
