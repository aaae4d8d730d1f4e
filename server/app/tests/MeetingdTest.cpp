/*
 * Runs the meetingd program as a separate process and checks it from outside: its help text, its
 * refusal of bad command lines and its answers to HTTP calls on a newly created database. The
 * fixture gives each test its own temporary folder and server object. A test that needs a running
 * server calls Start and then Post, and TearDown stops the server afterwards. The command-line
 * tests launch the program directly through QProcess instead.
 */
#include "MeetingdProcess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QCoreApplication* App()
{
    // QCoreApplication keeps references to argc and argv, so both must live as long as the
    // application does.
    static int argc = 1;
    static char name[] = "meetingd_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

class MeetingdTest : public ::testing::Test {
protected:
    // The application object must exist before the fixture's Qt members.
    static void SetUpTestSuite() { App(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
    }

    void TearDown() override { m_meetingd.Stop(); }

    bool Start(QString* output) { return m_meetingd.Start(output); }

    // Makes the asynchronous request blocking by running a local event loop until the reply
    // finishes or 20 seconds pass. Network errors and timeouts are not reported apart: a test
    // notices them by the expected text missing from the returned body.
    QByteArray Post(const QString& call, const QByteArray& body)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/amfphp/json.php/%2").arg(m_meetingd.HttpPort()).arg(call)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = m_network.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop is also the timer's context object, so a timer still pending when Post returns
        // is dropped with it.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray result = reply->readAll();
        reply->deleteLater();
        return result;
    }

    // Must stay declared before the server object, whose initialiser builds the database path from
    // it.
    QTemporaryDir m_dir;
    MeetingdProcess m_meetingd{m_dir.filePath("meetingd.db")};
    QNetworkAccessManager m_network;
};

TEST_F(MeetingdTest, HelpListsTheOptions)
{
    QProcess process;
    process.start(MeetingdProcess::Program(), {"--help"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    for (const char* option : {"--listen", "--rtmp-port", "--http-port", "--db", "--data", "--silence-timeout", "--http-header-timeout",
             "--http-idle-timeout", "--max-connections", "--max-connections-per-address", "--overload-lag"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

TEST_F(MeetingdTest, BadCommandLinesEndWithAMessage)
{
    // Each entry spoils one option, by form or by range: 70000, for example, is above 65535, the
    // highest port number.
    const QStringList cases[] = {{"--listen", "not-an-address"}, {"--http-port", "70000"}, {"--rtmp-port", "x"},
        {"--silence-timeout", "0"}, {"--silence-timeout", "2.5"}, {"--silence-timeout", "86401"}, {"--http-idle-timeout", "0"},
        {"--http-header-timeout", "x"}, {"--max-connections", "-1"}, {"--overload-lag", "600001"}};
    for (const QStringList& arguments : cases) {
        QProcess process;
        process.start(MeetingdProcess::Program(), QStringList{"--db", m_dir.filePath("bad.db")} + arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_NE(process.exitCode(), 0) << arguments.join(' ').toStdString();
        EXPECT_TRUE(process.readAllStandardError().contains("meetingd:")) << arguments.join(' ').toStdString();
    }
}

TEST_F(MeetingdTest, NewDatabaseIsSeededSoTheDemoLoginWorks)
{
    QString output;
    ASSERT_TRUE(Start(&output)) << output.toStdString();
    EXPECT_TRUE(output.contains("log in as \"test\"")) << output.toStdString();
    EXPECT_TRUE(Post("LoginMeeting.UserLogin", "0=%22test%22&1=%22test123%22&2=%22www%22").contains("\"userid\""));
    EXPECT_TRUE(Post("Meeting.GetMeetingProp", "0=1001&1=0&2=0").contains("\"m_useage\""));

    // The first server has to end before a second one starts on the same database file. The
    // fixture calls TearDown again after the test, so Stop runs twice here.
    TearDown();
    QString again;
    ASSERT_TRUE(Start(&again)) << again.toStdString();
    EXPECT_FALSE(again.contains("log in as")) << "an existing database is not seeded again";
}

} // namespace
