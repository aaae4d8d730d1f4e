// The program started as a process: the refusals that end it, each with its
// message and a nonzero exit code, and an address that passes.

#include "CMeetingApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "tessaly_startup_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

QString BinDir()
{
    return qEnvironmentVariable("TESSALY_BIN_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
}

struct ProcessRun
{
    int exitCode = -1;
    QString output; // standard output and error together
};

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_runtime.isValid());
    }

    ProcessRun Start(const QStringList& arguments, const QString& program = BinDir() + QStringLiteral("/tessaly"))
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TESSALY_HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        // No desktop proxy: a start with an address asks for nothing.
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        ProcessRun run;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = QString::fromUtf8(process.readAll());
        return run;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
};

TEST_F(StartupTest, GoodAddressGetsAsFarAsTheMeetingWindow)
{
    const ProcessRun run = Start({QStringLiteral("ivra://127.0.0.1:8080/1001/Ann/0/0/45/1/0/")});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("ivra://127.0.0.1:8080/1001/Ann/"))) << run.output.toStdString();
}

TEST_F(StartupTest, MalformedAddressesEndWithTheParameterError)
{
    for (const char* address : {"ivra://srv/1/A/2/1/7/0", "ivra://srv/1/A%2FB/2/1/7/0", "garbage"}) {
        const ProcessRun run = Start({QString::fromUtf8(address)});
        EXPECT_NE(run.exitCode, 0) << address;
        EXPECT_TRUE(run.output.contains(QStringLiteral("command-line parameter error !"))) << address << ": " << run.output.toStdString();
    }
}

TEST_F(StartupTest, SecondInstanceIsRefusedWithItsMessage)
{
    // The running instance's lock, taken where the program looks for it.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    QLockFile running(CMeetingApp::InstanceLockPath());
    ASSERT_TRUE(running.tryLock(0)) << CMeetingApp::InstanceLockPath().toStdString();
    const ProcessRun refused = Start({QStringLiteral("ivra://127.0.0.1:8080/1001/Ann/0/0/45/1/0/")});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_FALSE(refused.output.contains(QStringLiteral("ivra://"))) << refused.output.toStdString();
    EXPECT_FALSE(refused.output.trimmed().isEmpty());

    // Once the first instance has ended, a start succeeds.
    running.unlock();
    const ProcessRun later = Start({QStringLiteral("ivra://127.0.0.1:8080/1001/Ann/0/0/45/1/0/")});
    EXPECT_EQ(later.exitCode, 0) << later.output.toStdString();
}

TEST_F(StartupTest, MissingMediaClientLibraryEndsWithItsMessage)
{
    // The program alone in a folder, without libProxy.so beside it.
    QTemporaryDir alone;
    ASSERT_TRUE(alone.isValid());
    const QString copy = alone.filePath(QStringLiteral("tessaly"));
    ASSERT_TRUE(QFile::copy(BinDir() + QStringLiteral("/tessaly"), copy));
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
    const ProcessRun run = Start({QStringLiteral("ivra://127.0.0.1:8080/1001/Ann/0/0/45/1/0/")}, copy);
    EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("libProxy.so"))) << run.output.toStdString();
}

} // namespace
