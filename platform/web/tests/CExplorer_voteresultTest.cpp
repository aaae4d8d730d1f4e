/*
 * Drives the browser control against a local HTTP server and checks what its host gets to see.
 * SetUp routes the pages, starts the server, shows the control and connects its signals to lambdas
 * that append to vectors. The tests then navigate as the host, run scripts in the page or click
 * it, and wait on those vectors while the event loop runs. That something did not happen is
 * checked by waiting a fixed quiet time and then looking at the vectors or the server's request
 * counts.
 */
#include "CExplorer_voteresult.h"
#include "ExplorerPage.h"
#include "TestHttpServer.h"
#include "WebEngineTestEnvironment.h"

#include <QPointer>
#include <QTest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Generous: the first page load starts the whole browser engine.
constexpr int kLoadWaitMs = 60000;
// How long a navigation that must not happen is given to show up anyway.
constexpr int kQuietMs = 1500;

// One BeforeNavigate2 report. Reports are kept in arrival order, so a test can tell them apart by
// index.
struct Navigation {
    QString url;
    int flags;
    bool topLevelFrame;
};

struct NewWindow {
    QString url;
    int flags;
};

// The server is declared before the browser, so it is destroyed after it and still exists while
// the control shuts down.
class ExplorerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WebEngineTestEnvironment::Ensure();
        // The page holds both a link and an inner frame, so a single load reports a top-level
        // navigation and a frame navigation.
        server.Route("/start", HttpReply{200, {}, "text/html",
                                         "<html><head><title>start</title></head><body>"
                                         "<a id=\"l\" href=\"/second\">next</a>"
                                         "<iframe src=\"/frame\"></iframe></body></html>"});
        server.Route("/frame", HttpReply{200, {}, "text/html", "<html><body>frame</body></html>"});
        server.Route("/second", HttpReply{200, {}, "text/html", "<html><body>second</body></html>"});
        server.Route("/redirect", HttpReply::Redirect("/start"));
        // The button fills the whole viewport, so a click at any point inside the control hits it
        // without the test knowing the layout.
        server.Route("/popup", HttpReply{200, {}, "text/html",
                                         "<html><body style=\"margin:0\">"
                                         "<button id=\"b\" style=\"width:100%;height:100vh\" "
                                         "onclick=\"window.open('/popped-by-user')\">open</button></body></html>"});
        server.Route("/popped-by-user", HttpReply::Text("popped"));
        server.Route("/popped-by-script", HttpReply::Text("popped"));
        // The attachment header makes the engine treat the response as a download instead of a
        // page to show.
        server.Route("/download",
                     HttpReply{200, {{"Content-Disposition", "attachment; filename=\"x.bin\""}},
                               "application/octet-stream", "0123456789"});
        ASSERT_TRUE(server.Start());

        browser = std::make_unique<CExplorer_voteresult>();
        browser->resize(320, 240);
        browser->show();
        QObject::connect(browser.get(), &CExplorer_voteresult::BeforeNavigate2,
                         [this](const QString& url, int flags, bool top, bool* cancel) {
                             // Recorded before the decision to cancel, so cancelled navigations
                             // show up in the vector too.
                             navigations.push_back({url, flags, top});
                             // Flags of 0 mark what the host asked for, so this cancels only what
                             // pages start by themselves.
                             if (cancelForeign && flags != 0) *cancel = true;
                         });
        QObject::connect(browser.get(), &CExplorer_voteresult::NewWindow3,
                         [this](const QString& url, int flags) { windows.push_back({url, flags}); });
        QObject::connect(browser.get(), &CExplorer_voteresult::DocumentComplete,
                         [this](const QString& url, bool ok) {
                             // Failed loads are left out, so the wait in Open runs into its
                             // timeout when the page cannot be loaded.
                             if (ok) completed.push_back(url);
                         });
        QObject::connect(browser.get(), &CExplorer_voteresult::NavigateComplete2,
                         [this](const QString& url) { committed.push_back(url); });
    }

    QString Url(const char* path) const { return QString::fromStdString(server.Url(path)); }

    // Navigates as the host and waits until the document has loaded.
    void Open(const char* path) {
        // An entry from an earlier page would end the wait below at once. The other vectors are
        // not touched, so a test that counts navigations after Open clears them itself.
        completed.clear();
        ASSERT_TRUE(browser->Navigate(Url(path)));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !completed.empty(); }, kLoadWaitMs)) << path;
    }

    // The script runs asynchronously in the engine, so callers have to wait for its effect before
    // they check anything.
    void RunScript(const QString& script) { browser->GetPage()->runJavaScript(script); }

    // Asks the server rather than the control, which shows that an address was not even fetched.
    bool Requested(const char* path) const {
        return server.RequestCount(path) > 0;
    }

    TestHttpServer server;
    std::unique_ptr<CExplorer_voteresult> browser;
    std::vector<Navigation> navigations;
    std::vector<NewWindow> windows;
    std::vector<QString> completed;
    std::vector<QString> committed;
    bool cancelForeign = false;
};

// One host call leads to three reports here: the address asked for, the redirect's target and the
// frame inside that page. All three must carry flags 0, as they follow from the host's request.
TEST_F(ExplorerTest, HostNavigationItsRedirectAndItsFramesReportZero) {
    Open("/redirect");
    ASSERT_TRUE(QTest::qWaitFor([this] { return navigations.size() >= 3; }, kLoadWaitMs));
    // The wait above accepts three or more, so this is what catches a navigation reported twice.
    ASSERT_EQ(navigations.size(), 3u);
    EXPECT_EQ(navigations[0].url, Url("/redirect"));
    EXPECT_EQ(navigations[1].url, Url("/start"));
    EXPECT_EQ(navigations[2].url, Url("/frame"));
    EXPECT_TRUE(navigations[0].topLevelFrame);
    EXPECT_TRUE(navigations[1].topLevelFrame);
    EXPECT_FALSE(navigations[2].topLevelFrame);
    for (const Navigation& n : navigations) EXPECT_EQ(n.flags, 0) << n.url.toStdString();
    // The events name the address the redirect led to, not the one passed to Navigate.
    EXPECT_EQ(completed.back(), Url("/start"));
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(committed.back(), Url("/start"));
    EXPECT_EQ(browser->GetLocationUrl(), Url("/start"));
}

TEST_F(ExplorerTest, ClicksAndScriptsReportNonzeroAndAHostCanCancelThem) {
    Open("/start");
    // Drops the reports of the page and its frame, whose flags are 0 and would fail the loop
    // below.
    navigations.clear();
    cancelForeign = true;

    RunScript(QStringLiteral("document.getElementById('l').click()"));
    // Waiting after each script keeps the reports in script order, so index 2 is the frame's
    // navigation. As each one is cancelled, the start page stays loaded for the next script.
    ASSERT_TRUE(QTest::qWaitFor([this] { return navigations.size() >= 1; }, kLoadWaitMs));
    RunScript(QStringLiteral("location.href = '/second'"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return navigations.size() >= 2; }, kLoadWaitMs));
    RunScript(QStringLiteral("document.querySelector('iframe').src = '/second'"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return navigations.size() >= 3; }, kLoadWaitMs));
    // Gives a navigation that slipped past the cancel time to reach the server before the request
    // count is read.
    QTest::qWait(kQuietMs);

    for (const Navigation& n : navigations) {
        EXPECT_EQ(n.url, Url("/second"));
        EXPECT_NE(n.flags, 0);
    }
    EXPECT_FALSE(navigations[2].topLevelFrame);
    EXPECT_FALSE(Requested("/second"));
    EXPECT_EQ(browser->GetLocationUrl(), Url("/start"));

    // The host's own navigation still goes through while it cancels the rest.
    Open("/second");
    EXPECT_EQ(browser->GetLocationUrl(), Url("/second"));
}

// A refused address makes the host's own call return false. When a page tries one, the host is not
// even asked, so no navigation is reported.
TEST_F(ExplorerTest, LocalFilesAndOtherSchemesNeverLoad) {
    EXPECT_FALSE(browser->Navigate(QStringLiteral("file:///etc/hostname")));
    EXPECT_FALSE(browser->Navigate(QStringLiteral("data:text/html,<p>x</p>")));
    EXPECT_FALSE(browser->Navigate(QStringLiteral("not an address")));
    Open("/start");
    navigations.clear();

    RunScript(QStringLiteral("location.href = 'file:///etc/hostname'"));
    // The wait comes after each script separately, so that the second navigation cannot replace
    // the first before it had time to show up.
    QTest::qWait(kQuietMs);
    RunScript(QStringLiteral("location.href = 'data:text/html,<p>x</p>'"));
    QTest::qWait(kQuietMs);

    EXPECT_TRUE(navigations.empty());
    EXPECT_EQ(browser->GetLocationUrl(), Url("/start"));
}

TEST_F(ExplorerTest, NewWindowsNeverOpenAndSayWhoAsked) {
    Open("/popup");

    RunScript(QStringLiteral("window.open('/popped-by-script')"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return windows.size() >= 1; }, kLoadWaitMs));
    EXPECT_EQ(windows[0].url, Url("/popped-by-script"));
    EXPECT_EQ(windows[0].flags, 0);

    // A real click on the page's button: the user opened this one.
    QWidget* surface = browser->findChild<QWebEngineView*>()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitFor([this] { return windows.size() >= 2; }, kLoadWaitMs));
    EXPECT_EQ(windows[1].url, Url("/popped-by-user"));
    EXPECT_EQ(windows[1].flags, 6);

    QTest::qWait(kQuietMs);
    EXPECT_FALSE(Requested("/popped-by-script"));
    EXPECT_FALSE(Requested("/popped-by-user"));
    EXPECT_EQ(browser->GetLocationUrl(), Url("/popup"));
}

TEST_F(ExplorerTest, PrivateProfileRefusesDownloadsPluginsAndFiles) {
    QWebEngineProfile* profile = browser->GetProfile();
    EXPECT_TRUE(profile->isOffTheRecord());
    EXPECT_FALSE(profile->settings()->testAttribute(QWebEngineSettings::PluginsEnabled));
    EXPECT_FALSE(profile->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
    EXPECT_FALSE(profile->settings()->testAttribute(QWebEngineSettings::PdfViewerEnabled));

    // Connected after the control's own handler, so it sees the outcome.
    QPointer<QWebEngineDownloadRequest> download;
    bool cancelled = false;
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, [&](QWebEngineDownloadRequest* request) {
        download = request;
        // Slots run in the order they were connected, so the state is read here, inside the
        // handler, once the control has dealt with the request.
        cancelled = request->state() == QWebEngineDownloadRequest::DownloadCancelled;
    });
    // Open does not fit here, as it waits for a document to finish loading and a download brings
    // none.
    ASSERT_TRUE(browser->Navigate(Url("/download")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !download.isNull(); }, kLoadWaitMs));
    EXPECT_TRUE(cancelled);
}

}  // namespace
