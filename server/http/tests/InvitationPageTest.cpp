// The invitation link's page over HTTP: known, zero-padded and unknown
// serials, the visitor's name, and Host headers that must not bend the
// address the page hands out.

#include "DemoSeed.h"
#include "InvitationPage.h"
#include "MeetingHttpServer.h"
#include "ServerDatabase.h"
#include "ServerOptions.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// QCoreApplication keeps references to argc and argv for its whole life, so all three are static
// and outlive this call. The first call builds the application, which is not deleted, and later
// calls return the same one. It has to exist before a test runs an event loop.
QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "invitation_page_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// One parsed reply. The status stays 0 when nothing readable arrived, so a request that got no
// answer fails the status checks.
struct Page {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

class InvitationPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { App(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(m_database.Open(m_dir.filePath("meetingd.db"), &error)) << error.toStdString();
        DemoLogin demo;
        // The database is new and lies in a temporary directory, so the meetings behind serials
        // 52013 and 52014 come from this seeding.
        ASSERT_TRUE(DemoSeed::Seed(m_database, QStringLiteral("127.0.0.1"), 1935, &demo));
        m_options.httpPort = 0;
        m_server = std::make_unique<MeetingHttpServer>(m_database, m_options);
        // The configured port is 0, so the port that matters is the one Listen() returns; the
        // requests and the fallback address are built from it.
        m_port = m_server->Listen();
        ASSERT_NE(m_port, 0);
    }

    // A raw request, so that the Host header is exactly what a hostile
    // client would send.
    Page Get(const QByteArray& target, const QByteArray& host)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        QByteArray request = "GET " + target + " HTTP/1.1\r\n";
        // Null and empty differ here: QByteArray() leaves the Host line out, while "" sends the
        // line with no value. The "missing" and "empty" cases depend on this.
        if (!host.isNull())
            request += "Host: " + host + "\r\n";
        request += "Connection: close\r\n\r\n";
        QEventLoop loop;
        QByteArray reply;
        QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
        // The server may keep the connection: the reply ends with its body.
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
            // A reply can arrive in several pieces, so they are gathered and the whole buffer is
            // examined each time. Until the blank line is there, the header is incomplete and the
            // handler waits for more.
            reply += socket.readAll();
            const qsizetype split = reply.indexOf("\r\n\r\n");
            if (split < 0)
                return;
            static const QRegularExpression length(QStringLiteral("(?i)content-length:\\s*(\\d+)"));
            const QRegularExpressionMatch match = length.match(QString::fromLatin1(reply.left(split)));
            // The 4 is the length of the blank-line separator. With a 100-byte header and a
            // Content-Length of 20, the loop ends once 124 bytes are in, as 124 - 100 - 4 = 20.
            // Without that header, it runs until a disconnect, an error or the timer.
            if (match.hasMatch() && reply.size() - split - 4 >= match.captured(1).toLongLong())
                loop.quit();
        });
        QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        // Ends the wait after ten seconds, so a silent server makes a test fail instead of hang.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        reply += socket.readAll();
        Page page;
        const qsizetype split = reply.indexOf("\r\n\r\n");
        page.head = reply.left(split);
        page.body = split < 0 ? QByteArray() : reply.mid(split + 4);
        // In "HTTP/1.1 200 OK" the version and its space take nine characters, so the three from
        // index 9 are the code. Text that is no number gives 0.
        page.status = reply.mid(9, 3).toInt();
        return page;
    }

    // Takes the first ivra link on the page and undoes only the &amp; escaping, so
    // percent-encoding stays visible to the comparisons. A page without such a link gives an empty
    // string, which is what the 404 rows expect.
    static QString JoinAddress(const Page& page)
    {
        const QRegularExpression link(QStringLiteral("href=\"(ivra://[^\"]*)\""));
        return link.match(QString::fromUtf8(page.body)).captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    }

    // Members are destroyed in reverse order: the server goes before the database and options it
    // was built with, and the database before the directory that holds its file. Keep this order.
    QTemporaryDir m_dir;
    ServerDatabase m_database;
    ServerOptions m_options;
    std::unique_ptr<MeetingHttpServer> m_server;
    quint16 m_port = 0;
};

TEST_F(InvitationPageTest, KnownAndZeroPaddedSerialsOpenTheMeetingsPageUnknownOnesDoNot)
{
    const QByteArray host = "127.0.0.1:" + QByteArray::number(m_port);
    struct Case {
        const char* target;
        int status;
        const char* address;
    };
    // "/052013" must give the same address as "/52013", with the zero gone. A slash in the name
    // stays %2F, or it would add a segment to the address. A name of blanks only becomes Guest,
    // and the 25-digit serial, too large for 64 bits, must end as 404 and not wrap round to some
    // meeting.
    const Case cases[] = {
        {"/52013", 200, "ivra://HOST/1001/Guest/0/0/0/1/52013/"},
        {"/052013", 200, "ivra://HOST/1001/Guest/0/0/0/1/52013/"},
        {"/52014?name=Bea", 200, "ivra://HOST/1002/Bea/0/0/0/1/52014/"},
        {"/52013?name=Ann%20Lee%2F2", 200, "ivra://HOST/1001/Ann%20Lee%2F2/0/0/0/1/52013/"},
        {"/52013?name=%20%20", 200, "ivra://HOST/1001/Guest/0/0/0/1/52013/"},
        {"/99999", 404, ""},
        {"/0", 404, ""},
        {"/1234567890123456789012345", 404, ""},
    };
    for (const Case& c : cases) {
        const Page page = Get(c.target, host);
        EXPECT_EQ(page.status, c.status) << c.target;
        EXPECT_EQ(JoinAddress(page), QString::fromUtf8(c.address).replace(QStringLiteral("HOST"), QString::fromLatin1(host)))
            << c.target;
        EXPECT_FALSE(page.body.contains("<script")) << c.target;
        if (c.status == 200)
            EXPECT_TRUE(page.head.contains("Content-Security-Policy: default-src 'none'")) << c.target;
    }
    EXPECT_TRUE(Get("/52013", host).body.contains("Demo meeting"));
}

TEST_F(InvitationPageTest, HostileHostHeadersFallBackToTheListenAddress)
{
    const QString fallback = QStringLiteral("127.0.0.1:%1").arg(m_port);
    struct Case {
        const char* name;
        QByteArray host;
        QString expectedHost;
    };
    // The first two hosts are echoed as sent, with or without a port. The others would change the
    // address or the markup if copied: a slash would start the path early, an @ would turn the
    // text before it into user info, and 99999 is above the highest port, 65535.
    const Case cases[] = {
        {"a name with a port", "meet.example.org:8080", QStringLiteral("meet.example.org:8080")},
        {"a name alone", "meet.example.org", QStringLiteral("meet.example.org")},
        {"a path", "evil.example/1001/Boss/1/0/1/1/52013", fallback},
        {"user info", "user@evil.example", fallback},
        {"markup", "x\"><script>alert(1)</script>", fallback},
        {"a port too large", "host:99999", fallback},
        {"blanks", "host name", fallback},
        {"empty", "", fallback},
        {"missing", QByteArray(), fallback},
    };
    for (const Case& c : cases) {
        const Page page = Get("/52013", c.host);
        ASSERT_EQ(page.status, 200) << c.name;
        // The trailing "/1001/" fixes where the host ends, so an address that merely begins with
        // the expected host does not pass.
        EXPECT_TRUE(JoinAddress(page).startsWith(QStringLiteral("ivra://") + c.expectedHost + QStringLiteral("/1001/")))
            << c.name << ": " << JoinAddress(page).toStdString();
        EXPECT_FALSE(page.body.contains("<script")) << c.name;
    }
}

TEST_F(InvitationPageTest, TheVisitorsNameIsEscapedOnThePageAndEncodedInTheAddress)
{
    // The name decodes to <b>"Eve"</b>. The page must show it HTML-escaped, while the link carries
    // it percent-encoded, its slash included.
    const Page page = Get("/52013?name=%3Cb%3E%22Eve%22%3C%2Fb%3E", "127.0.0.1");
    ASSERT_EQ(page.status, 200);
    EXPECT_FALSE(page.body.contains("<b>"));
    EXPECT_TRUE(page.body.contains("&lt;b&gt;&quot;Eve&quot;"));
    EXPECT_EQ(JoinAddress(page), QStringLiteral("ivra://127.0.0.1/1001/%3Cb%3E%22Eve%22%3C%2Fb%3E/0/0/0/1/52013/"));
    EXPECT_EQ(InvitationPage::VisitorName(QString(200, u'x')).size(), InvitationPage::kMaxNameLength);
    // Control characters do not count as a name, so nothing is left and the default is used.
    EXPECT_EQ(InvitationPage::VisitorName(QStringLiteral("\x01\x1f")), QStringLiteral("Guest"));
}

TEST_F(InvitationPageTest, OtherPathsStayStaticContent)
{
    // The serial has to be the whole path: reading only the leading digits would open meeting
    // 52013 here.
    EXPECT_EQ(Get("/52013abc", "127.0.0.1").status, 404) << "not a serial, and no web folder";
    EXPECT_EQ(Get("/-52013", "127.0.0.1").status, 404);
}

} // namespace
