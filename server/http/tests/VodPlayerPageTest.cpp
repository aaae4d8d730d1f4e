// meetingd's recorded-meeting player page over HTTP: a meeting's own
// recording plays, another meeting's or a malformed id is not found, and a
// hostile stored name stays text.
#include "DemoSeed.h"
#include "MeetingHttpServer.h"
#include "ServerDatabase.h"
#include "ServerOptions.h"
#include "VodPlayerPage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

namespace {

struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

class VodPlayerPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "server_http_vod_player_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(m_database.Open(m_dir.filePath("meetingd.db"), &error)) << error.toStdString();
        DemoLogin login;
        ASSERT_TRUE(DemoSeed::Seed(m_database, QStringLiteral("127.0.0.1"), 1935, &login));
        ASSERT_TRUE(m_database.Exec(
            QStringLiteral("INSERT INTO records (id, meeting_id, name, duration_ms) VALUES (?, ?, ?, ?)"),
            {77, 1002, QStringLiteral("<script>alert(1)</script>&Review"), 5000}));
        m_options.httpPort = 0;
        m_options.dataDir = m_dir.filePath("data");
        m_options.webDir = m_dir.filePath("web");
        m_server = std::make_unique<MeetingHttpServer>(m_database, m_options);
        m_port = m_server->Listen();
        ASSERT_NE(m_port, 0);
    }

    Reply Get(const QString& query)
    {
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1/static/flex/VODPlayer.swf?%2").arg(m_port).arg(query)));
        QNetworkReply* reply = m_network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
        reply->deleteLater();
        return result;
    }

    QTemporaryDir m_dir;
    ServerDatabase m_database;
    ServerOptions m_options;
    std::unique_ptr<MeetingHttpServer> m_server;
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
};

} // namespace

TEST_F(VodPlayerPageTest, TheMeetingsOwnRecordingPlaysWithItsNameAndLengthAsText)
{
    const Reply reply = Get(QStringLiteral("recordid=77&meetingid=1002"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.contentType.startsWith("text/html")) << reply.contentType.constData();
    EXPECT_TRUE(reply.body.contains("&lt;script&gt;alert(1)&lt;/script&gt;&amp;Review"));
    EXPECT_FALSE(reply.body.contains("<script>"));
    EXPECT_TRUE(reply.body.contains(">00:05<"));
    EXPECT_TRUE(reply.body.contains("src=\"/uploads/record-77.mp4\""));
}

TEST_F(VodPlayerPageTest, TheLiveMeetingsSeededRecordingPlays)
{
    const Reply reply = Get(QStringLiteral("recordid=2&meetingid=1002"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.contains("Product demo"));
    EXPECT_TRUE(reply.body.contains("src=\"/uploads/record-2.mp4\""));
}

TEST_F(VodPlayerPageTest, AnotherMeetingsRecordingAndMalformedIdsAreNotFound)
{
    const char* const queries[] = {
        "recordid=77&meetingid=1001",     // another meeting's recording
        "recordid=9999&meetingid=1002",   // no such recording
        "recordid=77",                    // no meeting
        "recordid=-77&meetingid=1002",    // negative
        "recordid=77x&meetingid=1002",    // not a number
        "recordid=77&meetingid=1002%20OR%201", // text after the number
        "recordid=99999999999999999999&meetingid=1002", // does not fit
    };
    for (const char* query : queries) {
        const Reply reply = Get(QString::fromLatin1(query));
        EXPECT_EQ(reply.status, 404) << query;
        EXPECT_FALSE(reply.body.contains("record-")) << query;
    }
}

TEST(VodPlayerPageLength, MinutesBelowAnHourHoursFromOne)
{
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {{0, "00:00"}, {59000, "00:59"}, {3599999, "59:59"}, {3600000, "01:00:00"}, {3723000, "01:02:03"},
                 {-5, "00:00"}};
    for (const auto& c : cases) EXPECT_EQ(VodPlayerPage::LengthText(c.ms).toStdString(), c.text) << c.ms;
}
