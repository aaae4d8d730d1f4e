#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "meetingd_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

QString Meetingd()
{
    // Test programs live in <build>/tests, programs in <build>/bin.
    const QString binDir = qEnvironmentVariable("TESSALY_BIN_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    return binDir + QStringLiteral("/meetingd");
}

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class MeetingdTest : public ::testing::Test {
protected:
    // The application object must exist before the fixture's Qt members.
    static void SetUpTestSuite() { App(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
    }

    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts meetingd on free ports and waits until it says it serves.
    bool Start(QString* output)
    {
        m_httpPort = FreePort();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(Meetingd(), {"--db", m_dir.filePath("meetingd.db"), "--http-port", QString::number(m_httpPort),
                                        "--rtmp-port", QString::number(FreePort())});
        if (!m_process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100 && !output->contains("web service on"); ++i) {
            if (!m_process.waitForReadyRead(200) && m_process.state() == QProcess::NotRunning)
                break;
            *output += QString::fromUtf8(m_process.readAll());
        }
        return output->contains("web service on");
    }

    QByteArray Post(const QString& call, const QByteArray& body)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/amfphp/json.php/%2").arg(m_httpPort).arg(call)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = m_network.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray result = reply->readAll();
        reply->deleteLater();
        return result;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_httpPort = 0;
    QNetworkAccessManager m_network;
};

TEST_F(MeetingdTest, HelpListsTheOptions)
{
    QProcess process;
    process.start(Meetingd(), {"--help"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    for (const char* option : {"--listen", "--rtmp-port", "--http-port", "--db", "--data"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

TEST_F(MeetingdTest, BadCommandLinesEndWithAMessage)
{
    const QStringList cases[] = {{"--listen", "not-an-address"}, {"--http-port", "70000"}, {"--rtmp-port", "x"}};
    for (const QStringList& arguments : cases) {
        QProcess process;
        process.start(Meetingd(), QStringList{"--db", m_dir.filePath("bad.db")} + arguments);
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

    TearDown();
    QString again;
    ASSERT_TRUE(Start(&again)) << again.toStdString();
    EXPECT_FALSE(again.contains("log in as")) << "an existing database is not seeded again";
}

} // namespace
