/*
 * Checks the two classes that stand between a movie and the host, mostly without loading a page.
 * The host object is driven by direct calls, with a spy on its signal; the origin rule is a static
 * function, so a table of address pairs covers it.
 */
#include "FlashHostObject.h"
#include "FlashMoviePage.h"
#include "WebEngineTestEnvironment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

TEST(FlashHostObjectTest, PassesRequestsOnUnchanged) {
    FlashHostObject host;
    QSignalSpy spy(&host, &FlashHostObject::Request);
    const QString request = QStringLiteral("<invoke name=\"a\" returntype=\"xml\"><arguments /></invoke>");
    host.flashCall(request);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), request);
}

TEST(FlashHostObjectTest, DropsOversizedRequests) {
    FlashHostObject host;
    QSignalSpy spy(&host, &FlashHostObject::Request);
    // One character above the limit is dropped, while exactly the limit passes, which pins the
    // comparison as strictly greater.
    host.flashCall(QString(FlashHostObject::kMaxRequestLength + 1, QLatin1Char('x')));
    EXPECT_EQ(spy.count(), 0);
    host.flashCall(QString(FlashHostObject::kMaxRequestLength, QLatin1Char('x')));
    EXPECT_EQ(spy.count(), 1);
}

TEST(FlashHostObjectTest, PageCannotDeleteTheBridge) {
    WebEngineTestEnvironment::Ensure();
    QObject owner;
    // The QPointer turns null if the object is destroyed, so it can be asked afterwards without
    // touching freed memory.
    QPointer<FlashHostObject> host = new FlashHostObject(&owner);
    host->deleteLater();
    // No event loop runs here, so the posted deletion is delivered by hand; otherwise the check
    // would pass without testing anything.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(host.isNull());
}

// One navigation: the page loaded as the movie, the address it wants, and whether both count as
// one origin.
struct OriginCase {
    const char* movie;
    const char* target;
    bool same;
};

constexpr OriginCase kOrigins[] = {
    {"http://127.0.0.1:8080/static/flex/wb/Brisela.html", "http://127.0.0.1:8080/other.html", true},
    {"http://127.0.0.1:8080/a.html", "http://127.0.0.1:8081/a.html", false},
    {"http://127.0.0.1/a.html", "https://127.0.0.1/a.html", false},
    {"http://Meeting.Example/a.html", "http://meeting.example/b.html", true},
    {"http://meeting.example/a.html", "http://evil.example/a.html", false},
    {"file:///tmp/movie.html", "file:///home/movie2.html", true},
    {"file:///tmp/movie.html", "http://127.0.0.1/movie.html", false},
    // A scheme's default port named or left out is the same origin.
    {"http://127.0.0.1:80/static/flex/wb/Brisela.swf", "http://127.0.0.1/static/flex/wb/index.html", true},
    {"http://127.0.0.1/a.html", "http://127.0.0.1:80/b.html", true},
    {"https://meeting.example:443/a.html", "https://meeting.example/b.html", true},
    {"https://meeting.example/a.html", "https://meeting.example:80/a.html", false},
    {"http://127.0.0.1/a.html", "http://127.0.0.1:443/a.html", false},
    {"http://127.0.0.1:80/a.html", "https://127.0.0.1:80/a.html", false},
};

TEST(FlashMoviePageTest, NavigationStaysWithinTheMovieOrigin) {
    // A missing port is filled in from the scheme: http without one equals :80, whereas https
    // without one means 443 and so differs from :80.
    for (const auto& c : kOrigins)
        EXPECT_EQ(FlashMoviePage::IsSameOrigin(QUrl(QString::fromUtf8(c.target)), QUrl(QString::fromUtf8(c.movie))),
                  c.same)
            << c.movie << " -> " << c.target;
}
