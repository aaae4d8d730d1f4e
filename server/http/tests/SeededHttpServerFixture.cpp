/*
 * Gives each test a temporary directory, a seeded database in it and a server on a port whose
 * number Get puts in its URLs. SetUp's order counts: the database is opened before it is seeded,
 * and the options are filled in before the server is built from them. Get waits in a nested event
 * loop, so objects of this thread go on working meanwhile.
 */
#include "SeededHttpServerFixture.h"

#include "DemoSeed.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

void SeededHttpServerFixture::SetUpTestSuite()
{
    // Static because QCoreApplication keeps referring to argc and argv for as long as it lives,
    // which is past this call.
    static int argc = 1;
    static char name[] = "server_http_page_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

void SeededHttpServerFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    QString error;
    ASSERT_TRUE(m_database.Open(m_dir.filePath("meetingd.db"), &error)) << error.toStdString();
    DemoLogin login;
    ASSERT_TRUE(DemoSeed::Seed(m_database, QStringLiteral("127.0.0.1"), 1935, &login));
    // Port 0 lets the system pick a free one; Listen returns the number picked, and 0 from it
    // counts as failure.
    m_options.httpPort = 0;
    m_options.dataDir = m_dir.filePath("data");
    m_options.webDir = m_dir.filePath("web");
    m_server = std::make_unique<MeetingHttpServer>(m_database, m_options);
    m_port = m_server->Listen();
    ASSERT_NE(m_port, 0);
}

HttpReply SeededHttpServerFixture::Get(const QString& pathAndQuery, const QByteArray& language, const QByteArray& cookie)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery)));
    if (!language.isEmpty())
        request.setRawHeader("Accept-Language", language);
    if (!cookie.isEmpty())
        request.setRawHeader("Cookie", cookie);
    QNetworkReply* reply = m_network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Bounds the wait to 20 seconds; if no response header came by then, the status reads as 0.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    HttpReply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
        reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->rawHeader("Content-Security-Policy")};
    reply->deleteLater();
    return result;
}
