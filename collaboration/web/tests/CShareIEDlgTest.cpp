/*
 * Runs the dialog with a real browser against a local HTTP server, so a test can check what
 * reached the server as well as what the dialog reports. SetUp serves four small pages, creates
 * the dialog and attaches two spies, one for published addresses and one for finished documents. A
 * test then opens, types or clicks an address and calls WaitLoaded, which also uses up the
 * recorded loads, so the next wait needs a new one. Where nothing may happen, the test waits
 * kQuietMs first and then checks that nothing was requested or published.
 */
#include "CExplorer_voteresult.h"
#include "CShareIEDlg.h"
#include "ExplorerPage.h"
#include "TestHttpServer.h"
#include "WebEngineTestEnvironment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Generous: the first page load starts the whole browser engine.
constexpr int kLoadWaitMs = 60000;
// How long a navigation that must not happen is given to show up anyway.
constexpr int kQuietMs = 1500;

class ShareIEDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        WebEngineTestEnvironment::Ensure();
        // The page holds a link and an inner frame, so one load gives both a top-level and a frame
        // navigation to check.
        server.Route("/start", HttpReply{200, {}, "text/html",
                                         "<html><body><a id=\"l\" href=\"/second\">next</a>"
                                         "<iframe src=\"/frame\"></iframe></body></html>"});
        server.Route("/frame", HttpReply{200, {}, "text/html", "<html><body>frame</body></html>"});
        server.Route("/second", HttpReply{200, {}, "text/html", "<html><body>second</body></html>"});
        // The button fills the whole view, so a mouse click lands on it without its position being
        // worked out.
        server.Route("/popup", HttpReply{200, {}, "text/html",
                                         "<html><body style=\"margin:0\">"
                                         "<button style=\"width:100%;height:100vh\" "
                                         "onclick=\"window.open('/second')\">open</button></body></html>"});
        ASSERT_TRUE(server.Start());
        dialog = std::make_unique<CShareIEDlg>();
        ASSERT_TRUE(dialog->Create(nullptr, false));
        dialog->resize(480, 360);
        dialog->show();
        browser = dialog->Browser();
        // A failed assertion in SetUp keeps the test body from running, so the tests use these
        // pointers without checking them.
        ASSERT_NE(browser, nullptr);
        ASSERT_NE(Edit(), nullptr);
        ASSERT_NE(OpenButton(), nullptr);
        published = std::make_unique<QSignalSpy>(dialog.get(), &CShareIEDlg::PublishAddress);
        loaded = std::make_unique<QSignalSpy>(browser, &CExplorer_voteresult::DocumentComplete);
    }

    QString Url(const char* path) const { return QString::fromStdString(server.Url(path)); }
    QLineEdit* Edit() const { return dialog->GetControl<QLineEdit>(CShareIEDlg::IDC_URL); }
    QPushButton* OpenButton() const { return dialog->GetControl<QPushButton>(CShareIEDlg::IDC_OPEN); }

    // Waits for a document that loaded; a cancelled navigation reports a
    // failed one, which does not count.
    void WaitLoaded() {
        const auto done = [this] {
            for (const QList<QVariant>& event : *loaded)
                if (event.at(1).toBool()) return true;
            return false;
        };
        ASSERT_TRUE(QTest::qWaitFor(done, kLoadWaitMs));
        loaded->clear();
    }

    // Members are destroyed in reverse order: the spies go first, then the dialog with its
    // browser, and the server last, so it still exists while the browser shuts down.
    TestHttpServer server;
    std::unique_ptr<CShareIEDlg> dialog;
    CExplorer_voteresult* browser = nullptr;
    std::unique_ptr<QSignalSpy> published;
    std::unique_ptr<QSignalSpy> loaded;
};

TEST_F(ShareIEDlgTest, FollowerCancelsClicksAndScriptsButLoadsWhatIsPublished) {
    dialog->SetSharerId(22);
    dialog->OpenPage(false, Url("/start"));
    WaitLoaded();
    EXPECT_EQ(dialog->GetSharerId(), 22);
    EXPECT_FALSE(OpenButton()->isEnabled());
    EXPECT_TRUE(Edit()->isReadOnly());
    EXPECT_EQ(Edit()->text(), Url("/start"));

    browser->GetPage()->runJavaScript(QStringLiteral("document.getElementById('l').click()"));
    QTest::qWait(kQuietMs);
    // Starts after the click has had its own quiet time, so this navigation cannot replace the
    // click's before that one is counted.
    browser->GetPage()->runJavaScript(QStringLiteral("location.href = '/second'"));
    QTest::qWait(kQuietMs);
    EXPECT_EQ(server.RequestCount("/second"), 0u);
    EXPECT_EQ(browser->GetLocationUrl(), Url("/start"));

    // Open and Enter do nothing while following.
    Edit()->setText(Url("/second"));
    // Called directly because the disabled button would not pass on a click.
    dialog->OnOpen();
    QTest::keyClick(Edit(), Qt::Key_Return);
    QTest::qWait(kQuietMs);
    EXPECT_EQ(server.RequestCount("/second"), 0u);
    EXPECT_TRUE(published->isEmpty());
    EXPECT_TRUE(dialog->isVisible()) << "Enter must not close the page";

    // The sharer's next page arrives and loads.
    loaded->clear();
    dialog->Navigate(Url("/second"));
    WaitLoaded();
    EXPECT_EQ(browser->GetLocationUrl(), Url("/second"));
}

TEST_F(ShareIEDlgTest, DriverPublishesEachTopLevelPageOnceAndNotItsFrames) {
    dialog->OpenPage(true, QString());
    EXPECT_TRUE(OpenButton()->isEnabled());
    EXPECT_FALSE(Edit()->isReadOnly());

    Edit()->setText(Url("/start"));
    QTest::keyClick(Edit(), Qt::Key_Return);
    WaitLoaded();
    // WaitLoaded returns at the first successful document; these 500 ms (1500 / 3) let a late
    // second publish, such as one for the inner frame, show up as a count of 2.
    QTest::qWait(kQuietMs / 3);
    ASSERT_EQ(published->count(), 1);
    EXPECT_EQ(published->at(0).at(0).toString(), Url("/start"));
    EXPECT_EQ(dialog->GetCurrentUrl(), Url("/start"));

    // A click of the driver is shared too.
    browser->GetPage()->runJavaScript(QStringLiteral("document.getElementById('l').click()"));
    WaitLoaded();
    ASSERT_EQ(published->count(), 2);
    EXPECT_EQ(published->at(1).at(0).toString(), Url("/second"));
    EXPECT_EQ(Edit()->text(), Url("/second"));
}

TEST_F(ShareIEDlgTest, OperateModeShowsTheAddressLastReachedWhileDriving) {
    dialog->OpenPage(true, Url("/start"));
    WaitLoaded();
    // Following somebody else's page afterwards does not change it.
    dialog->OpenPage(false, Url("/second"));
    WaitLoaded();
    dialog->SetOperateMode(true);
    // The browser has moved on to /second, yet the edit goes back to the address that was driven.
    EXPECT_EQ(Edit()->text(), Url("/start"));
    EXPECT_TRUE(OpenButton()->isEnabled());
    dialog->SetOperateMode(false);
    EXPECT_FALSE(OpenButton()->isEnabled());
    EXPECT_TRUE(Edit()->isReadOnly());
}

TEST_F(ShareIEDlgTest, LocalFilesNeverLoadEvenForTheDriver) {
    dialog->OpenPage(true, QStringLiteral("file:///etc/hostname"));
    // The same address is tried a second way, typed and opened, because OpenPage and OnOpen are
    // separate ways in.
    Edit()->setText(QStringLiteral("file:///etc/hostname"));
    dialog->OnOpen();
    QTest::qWait(kQuietMs);
    EXPECT_TRUE(published->isEmpty());
    EXPECT_EQ(browser->GetLocationUrl(), QString());
}

TEST_F(ShareIEDlgTest, DriversClickedPopupLoadsInThePanelAndScriptPopupsNowhere) {
    dialog->OpenPage(true, Url("/popup"));
    WaitLoaded();
    // Drops what opening /popup published, so the count of 1 below belongs to the new window
    // alone.
    published->clear();
    browser->GetPage()->runJavaScript(QStringLiteral("window.open('/second')"));
    QTest::qWait(kQuietMs);
    EXPECT_EQ(server.RequestCount("/second"), 0u);

    // The view passes its input to an inner widget, its focus proxy; a click sent there reaches
    // the page as the user's own, unlike window.open run from a script.
    QWidget* surface = browser->findChild<QWebEngineView*>()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
    WaitLoaded();
    EXPECT_EQ(browser->GetLocationUrl(), Url("/second"));
    ASSERT_EQ(published->count(), 1);
    EXPECT_EQ(published->at(0).at(0).toString(), Url("/second"));
}

TEST_F(ShareIEDlgTest, LayoutKeepsTheAddressRowAboveThePage) {
    for (const QSize size : {QSize(480, 360), QSize(900, 600), QSize(200, 150)}) {
        dialog->resize(size);
        // Lets pending layout events run before the geometries are read.
        QCoreApplication::processEvents();
        const QRect client = dialog->rect();
        const QRect edit = Edit()->geometry();
        const QRect open = OpenButton()->geometry();
        const QRect page = browser->geometry();
        EXPECT_TRUE(client.contains(edit) && client.contains(open) && client.contains(page)) << size.width();
        EXPECT_FALSE(edit.intersects(open));
        EXPECT_LE(edit.bottom(), page.top());
        EXPECT_LT(edit.right(), open.left());
        EXPECT_EQ(edit.height(), 25);
    }
}

}  // namespace
