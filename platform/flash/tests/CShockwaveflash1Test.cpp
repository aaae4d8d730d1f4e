/*
 * Runs the control against real pages in a real browser engine. The fixture makes a fresh control
 * for each test and records its FlashCall signals in a spy; LoadTestMovie loads a page and
 * consumes its first call, so tests start with an empty record. From there they check answers,
 * failures, call order, origin limits and placement. Signals can arrive while CallFunction runs
 * its local loop, so the tests look at what the spy already holds before they wait for more.
 */
#include "CShockwaveflash1.h"
#include "FlashMoviePage.h"
#include "WebEngineTestEnvironment.h"
#include "TestHttpServer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

#include <thread>


namespace {

// The directory comes in as a string literal macro from the build, joined to the file name at
// compile time.
QString TestMoviePath() { return QStringLiteral(FLASH_TEST_MOVIE_DIR "/testmovie.html"); }

QString TestMovieUrl() { return QUrl::fromLocalFile(TestMoviePath()).toString(); }

// Gives the same page as text, so that a test server can serve it over HTTP; empty when the file
// cannot be read.
std::string TestMovieHtml() {
    QFile file(TestMoviePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Generous: the first page load starts the whole browser engine.
constexpr int kLoadWaitMs = 60000;

// Members are destroyed in reverse order, so the spy goes before the control it watches.
class MovieHostTest : public ::testing::Test {
protected:
    // The environment is set up before the first widget exists, and the spy is attached before any
    // load, so the movie's first call cannot be missed.
    void SetUp() override {
        WebEngineTestEnvironment::Ensure();
        host = std::make_unique<CShockwaveflash1>();
        host->resize(320, 240);
        host->show();
        calls = std::make_unique<QSignalSpy>(host.get(), &CShockwaveflash1::FlashCall);
    }

    // Loads the test movie and waits for its "createcomplete" call.
    void LoadTestMovie(const QString& url = TestMovieUrl()) {
        ASSERT_TRUE(host->LoadMovie(0, url));
        ASSERT_TRUE(calls->wait(kLoadWaitMs)) << "the movie never called back";
        // takeFirst removes the call from the record, so a later isEmpty check sees only what came
        // after loading.
        EXPECT_EQ(calls->takeFirst().at(0).toString(),
                  QStringLiteral("<invoke name=\"createcomplete\" returntype=\"xml\"><arguments></arguments></invoke>"));
    }

    std::unique_ptr<CShockwaveflash1> host;
    std::unique_ptr<QSignalSpy> calls;
};

// Covers the value types in both directions. Numbers come back in one form: 2 + 3.5 gives 5.5, and
// an int 5 returns as a number element. A raw tab in the input returns as a character reference,
// and several arguments to echo return as one array with ids counted from 0.
TEST_F(MovieHostTest, MovieAnswersCallsAndCallsBack) {
    LoadTestMovie();

    EXPECT_EQ(host->CallFunction(QStringLiteral(
                  "<invoke name=\"add\" returntype=\"xml\"><arguments><number>2</number><number>3.5</number>"
                  "</arguments></invoke>")),
              QStringLiteral("<number>5.5</number>"));

    // Escaped markup and UTF-8 text cross both ways intact.
    EXPECT_EQ(host->CallFunction(QStringLiteral(
                  "<invoke name=\"echo\" returntype=\"xml\"><arguments><string>a&lt;b&amp;&quot;c&gt;</string>"
                  "<string>Grüße 会议</string><true /><null /><string></string>"
                  "<object><property id=\"n\"><int>5</int></property><property id=\"t\"><string>x\ty</string>"
                  "</property></object></arguments></invoke>")),
              QStringLiteral("<array><property id=\"0\"><string>a&lt;b&amp;&quot;c&gt;</string></property>"
                             "<property id=\"1\"><string>Grüße 会议</string></property>"
                             "<property id=\"2\"><true /></property><property id=\"3\"><null /></property>"
                             "<property id=\"4\"><string></string></property>"
                             "<property id=\"5\"><object><property id=\"n\"><number>5</number></property>"
                             "<property id=\"t\"><string>x&#x09;y</string></property></object></property></array>"));

    // An XML declaration, character references and single-quoted attributes read as XML reads them.
    EXPECT_EQ(host->CallFunction(QStringLiteral(
                  "<?xml version=\"1.0\"?><invoke name='echo'><arguments><string>&#65;&#x42;&apos;</string>"
                  "</arguments></invoke>")),
              QStringLiteral("<array><property id=\"0\"><string>AB&apos;</string></property></array>"));

    // One request tests both directions: ping returns its own answer and also makes the movie call
    // the host with pong.
    EXPECT_EQ(host->CallFunction(QStringLiteral(
                  "<invoke name=\"ping\" returntype=\"xml\"><arguments><string>x&amp;y</string></arguments></invoke>")),
              QStringLiteral("<string>sent</string>"));
    // The pong may already have arrived inside CallFunction's local loop. wait looks only for a
    // further signal, so calling it then would run to its limit and fail.
    if (calls->isEmpty()) ASSERT_TRUE(calls->wait(kLoadWaitMs));
    EXPECT_EQ(calls->takeFirst().at(0).toString(),
              QStringLiteral("<invoke name=\"pong\" returntype=\"xml\"><arguments><string>x&amp;y</string>"
                             "<number>7</number><true /><null />"
                             "<array><property id=\"0\"><number>1</number></property>"
                             "<property id=\"1\"><string>x</string></property></array>"
                             "<object><property id=\"e\"><string></string></property>"
                             "<property id=\"k\"><string>v</string></property></object>"
                             "</arguments></invoke>"));
}

// Every kind of failure has the same outcome for the caller, an empty text: no movie, wrong
// thread, a bad request, a failing function or a time-out.
TEST_F(MovieHostTest, FailedCallsAnswerEmpty) {
    const QString add = QStringLiteral(
        "<invoke name=\"add\" returntype=\"xml\"><arguments><number>1</number><number>1</number></arguments></invoke>");
    // No movie yet: nobody offers the function.
    EXPECT_EQ(host->CallFunction(add), QString());
    LoadTestMovie();

    // The starting text differs from empty, so the check passes only if the call really returned
    // an empty answer. Joining blocks this thread without a deadlock, because the refusal comes
    // before the page is touched.
    QString fromWorker = QStringLiteral("untouched");
    std::thread([&] { fromWorker = host->CallFunction(add); }).join();
    EXPECT_EQ(fromWorker, QString()) << "only the UI thread may call the movie";

    // The what text only labels a failed check; request is sent as it stands.
    struct FailingCall {
        const char* what;
        const char* request;
    };
    // The first two are requests that fail inside the movie; the rest are texts the bridge must
    // reject as a whole, even where a valid invoke element is part of them.
    const FailingCall failing[] = {
        {"unknown function", "<invoke name=\"nothere\" returntype=\"xml\"><arguments /></invoke>"},
        {"function throws", "<invoke name=\"fail\" returntype=\"xml\"><arguments /></invoke>"},
        {"not a request", "<object><property id=\"a\"><null /></property></object>"},
        {"malformed request", "<invoke name=\"add\" returntype=\"xml\"><arguments>"},
        {"empty request", ""},
        {"mismatched end", "<invoke name=\"add\"><arguments><number>1</string></arguments></invoke>"},
        {"two roots", "<invoke name=\"add\"><arguments /></invoke><invoke name=\"add\" />"},
        {"text beside the root", "x<invoke name=\"add\"><arguments /></invoke>"},
        {"comment", "<invoke name=\"add\"><arguments><!-- c --><number>1</number></arguments></invoke>"},
        {"character data section", "<invoke name=\"echo\"><arguments><string><![CDATA[x]]></string></arguments></invoke>"},
        {"unknown entity", "<invoke name=\"echo\"><arguments><string>&nbsp;</string></arguments></invoke>"},
        {"bare ampersand", "<invoke name=\"echo\"><arguments><string>a & b</string></arguments></invoke>"},
        {"unquoted attribute", "<invoke name=add><arguments /></invoke>"},
    };
    for (const auto& c : failing)
        EXPECT_EQ(host->CallFunction(QString::fromUtf8(c.request)), QString()) << c.what;

    // An answer later than the time-out is dropped, and the next call gets its own.
    host->SetCallTimeout(200);
    // The movie is asked to be busy for 3000 while the host waits just 200 ms, so CallFunction
    // gives up first.
    EXPECT_EQ(host->CallFunction(QStringLiteral(
                  "<invoke name=\"busy\" returntype=\"xml\"><arguments><number>3000</number></arguments></invoke>")),
              QString());
    // Six times 5000 ms is 30 seconds, enough for the movie to finish the busy call before it can
    // start on add.
    host->SetCallTimeout(CShockwaveflash1::kDefaultCallTimeoutMs * 6);
    // The late busy answer lands in the state of the abandoned call, so this one still gets 1 + 1
    // = 2.
    EXPECT_EQ(host->CallFunction(add), QStringLiteral("<number>2</number>"));
}

// Posted calls return without running the event loop (a server message
// handled meanwhile would run inside the caller's), even while the movie is
// busy, and reach the movie in the order they were made.
TEST_F(MovieHostTest, PostedCallsNeitherWaitNorReorder) {
    LoadTestMovie();
    const auto ping = [](const char* text) {
        return QStringLiteral("<invoke name=\"ping\" returntype=\"xml\"><arguments><string>%1</string></arguments>"
                              "</invoke>")
            .arg(QLatin1String(text));
    };
    // A zero timer fires as soon as an event loop runs on this thread, so the flag staying false
    // shows that no PostCall ran one.
    bool eventLoopRan = false;
    QTimer::singleShot(0, [&] { eventLoopRan = true; });
    // Keeps the movie occupied, so the three pings after it have to queue up.
    EXPECT_TRUE(host->PostCall(QStringLiteral(
        "<invoke name=\"busy\" returntype=\"xml\"><arguments><number>500</number></arguments></invoke>")));
    for (const char* text : {"first", "second", "third"}) EXPECT_TRUE(host->PostCall(ping(text)));
    EXPECT_FALSE(eventLoopRan) << "a posted call ran the event loop";

    // Starts as true, so only a real refusal turns it false.
    bool fromWorker = true;
    std::thread([&] { fromWorker = host->PostCall(ping("worker")); }).join();
    EXPECT_FALSE(fromWorker) << "only the UI thread may call the movie";

    QStringList order;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        while (!calls->isEmpty()) {
            const QString call = calls->takeFirst().at(0).toString();
            // The worker text is searched for as well, so a refused call that still got through
            // among the others would spoil the expected list.
            for (const char* text : {"first", "second", "third", "worker"})
                if (call.contains(QLatin1String(text))) order << QLatin1String(text);
        }
        // qWaitFor runs the event loop between checks; calls are drained on each pass, so they may
        // come singly or together.
        return order.size() >= 3;
    }, kLoadWaitMs));
    EXPECT_EQ(order, (QStringList{"first", "second", "third"}));
    // A waited-for call after posted ones sees their effects first.
    EXPECT_TRUE(host->PostCall(ping("fourth")));
    // The answer to fifth shows that the call was run, but the two pongs travel separately and may
    // come later, hence the wait for two records.
    EXPECT_EQ(host->CallFunction(ping("fifth")), QStringLiteral("<string>sent</string>"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls->size() >= 2; }, kLoadWaitMs));
    EXPECT_TRUE(calls->at(0).at(0).toString().contains(QLatin1String("fourth")));

    // A posted call's answer, where asked for, comes once the movie has run
    // it; a failed call's is empty.
    std::vector<QString> answers;
    // The callbacks write to a local vector by reference, so the test must not leave before both
    // have run.
    EXPECT_TRUE(host->PostCall(ping("sixth"), [&](const QString& answer) { answers.push_back(answer); }));
    EXPECT_TRUE(host->PostCall(QStringLiteral("<invoke name=\"nothere\"><arguments /></invoke>"),
                               [&](const QString& answer) { answers.push_back(answer); }));
    // Answers are delivered by the event loop, which has not run since the two calls were posted.
    EXPECT_TRUE(answers.empty()) << "the answer came before the call returned";
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, kLoadWaitMs));
    // The order counts too: the answer to ping comes first, then the empty one for the unknown
    // function.
    EXPECT_EQ(answers, (std::vector<QString>{QStringLiteral("<string>sent</string>"), QString()}));
}

// The whiteboard is served by the web server: the bridge reaches pages loaded
// over HTTP too, and the movie cannot take it to another site.
TEST_F(MovieHostTest, MovieFromAWebServerKeepsToItsOrigin) {
    // Two servers stand for two origins: they share a scheme but listen on different ports or
    // hosts, which is enough for IsSameOrigin to tell them apart.
    TestHttpServer movieServer;
    TestHttpServer otherSite;
    movieServer.Route("/static/flex/wb/movie.html", HttpReply{.contentType = "text/html", .body = TestMovieHtml()});
    // This page calls the host as soon as it loads, with an argument the first page does not send.
    // Its call therefore proves both that the navigation happened and that the bridge was injected
    // again.
    movieServer.Route("/static/flex/wb/next.html",
                      HttpReply{.contentType = "text/html",
                                .body = "<script>flashExternal.call('createcomplete', 'next');</script>"});
    otherSite.Route("/page.html", HttpReply{.contentType = "text/html", .body = "<p>elsewhere</p>"});
    ASSERT_TRUE(movieServer.Start());
    ASSERT_TRUE(otherSite.Start());
    LoadTestMovie(QString::fromStdString(movieServer.Url("/static/flex/wb/movie.html?ver=1.2")));

    const auto go = [&](const std::string& url) {
        return host->CallFunction(QStringLiteral("<invoke name=\"go\" returntype=\"xml\"><arguments><string>%1"
                                                 "</string></arguments></invoke>")
                                      .arg(QString::fromStdString(url)));
    };
    // The page is a child of the view, not of the control itself; findChild searches all levels
    // below the control.
    auto* page = host->findChild<FlashMoviePage*>();
    ASSERT_NE(page, nullptr);
    QSignalSpy refused(page, &FlashMoviePage::NavigationRefused);
    // The movie function answers true for having asked to navigate; whether the move was allowed
    // shows only in the signal.
    EXPECT_EQ(go(otherSite.Url("/page.html")), QStringLiteral("<true />"));
    if (refused.isEmpty()) ASSERT_TRUE(refused.wait(kLoadWaitMs));
    EXPECT_EQ(refused.at(0).at(0).toUrl(), QUrl(QString::fromStdString(otherSite.Url("/page.html"))));
    // The bridge still answers here, so the refused navigation left the first page in place.
    EXPECT_EQ(go(movieServer.Url("/static/flex/wb/next.html")), QStringLiteral("<true />"));
    if (calls->isEmpty()) ASSERT_TRUE(calls->wait(kLoadWaitMs));
    EXPECT_EQ(calls->takeFirst().at(0).toString(),
              QStringLiteral("<invoke name=\"createcomplete\" returntype=\"xml\"><arguments><string>next</string>"
                             "</arguments></invoke>"));
    // No request reached the other server, so the navigation was stopped before anything was
    // fetched.
    EXPECT_EQ(otherSite.RequestCount("/page.html"), 0u);
}

TEST_F(MovieHostTest, CreatePlacesTheControlInItsParent) {
    // Without a parent Create returns before it changes anything.
    EXPECT_FALSE(host->Create(QRect(1, 2, 30, 40), nullptr, 1259));
    QWidget dialog;
    ASSERT_TRUE(host->Create(QRect(1, 2, 30, 40), &dialog, 1259));
    EXPECT_EQ(host->parentWidget(), &dialog);
    EXPECT_EQ(host->geometry(), QRect(1, 2, 30, 40));
    EXPECT_EQ(host->objectName(), QStringLiteral("1259"));
    // The fixture owns the control through a unique_ptr. Left as a child, it would be deleted by
    // dialog at the end of this body and then a second time by the fixture.
    host->setParent(nullptr);
    EXPECT_STREQ(CShockwaveflash1::GetClsid(), "{D27CDB6E-AE6D-11CF-96B8-444553540000}");
}

// The refused cases fail on a layer other than 0, on schemes missing from the list, and on a text
// with no scheme. The last line shows that the same movie is accepted in layer 0; it checks only
// that loading was started.
TEST_F(MovieHostTest, RefusesOtherLayersAndSchemes) {
    EXPECT_FALSE(host->LoadMovie(1, TestMovieUrl()));
    EXPECT_FALSE(host->LoadMovie(0, QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(host->LoadMovie(0, QStringLiteral("data:text/html,<p>x</p>")));
    EXPECT_FALSE(host->LoadMovie(0, QStringLiteral("not a url at all")));
    EXPECT_TRUE(host->LoadMovie(0, TestMovieUrl()));
}

}  // namespace
