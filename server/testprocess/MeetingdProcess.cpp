#include "MeetingdProcess.h"

#include "TestTimeScale.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <utility>

namespace {

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

MeetingdProcess::MeetingdProcess(QString databasePath) : m_databasePath(std::move(databasePath))
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // A test that CTest kills at its time-out never reaches Stop(): the server
    // goes with it instead of running on with its ports.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

MeetingdProcess::~MeetingdProcess()
{
    Stop();
}

QString MeetingdProcess::Program()
{
    const QString binDir = qEnvironmentVariable("TESSALY_BIN_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    return binDir + QStringLiteral("/meetingd");
}

bool MeetingdProcess::Start(QString* output)
{
    // A free port can be taken by another test between the probe and the
    // server's bind: then meetingd ends at once, and new ports are tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (StartOnFreePorts(output))
            return true;
        Stop();
    }
    return false;
}

bool MeetingdProcess::StartOnFreePorts(QString* output)
{
    m_httpPort = FreePort();
    // The server drops a connection that stays silent for three heartbeats;
    // in a slower instrumented build it waits as much longer as the tests do.
    m_process.start(Program(), {"--db", m_databasePath, "--http-port", QString::number(m_httpPort), "--rtmp-port",
                                QString::number(FreePort()), "--silence-timeout", QString::number(TestTimeScale::Ms(45000) / 1000)});
    if (!m_process.waitForStarted(5000))
        return false;
    QByteArray text;
    // Seeding a new database hashes passwords: seconds on a loaded machine,
    // far more in an instrumented build, so the wait is generous.
    QDeadlineTimer deadline(90000);
    while (!deadline.hasExpired() && !text.contains("web service on") && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        text += m_process.readAll();
    }
    text += m_process.readAll();
    if (output)
        *output += QString::fromUtf8(text);
    m_running = text.contains("web service on");
    return m_running;
}

void MeetingdProcess::Stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    } else if (m_running) {
        std::fprintf(stderr, "meetingd ended by itself (exit code %d)\n", m_process.exitCode());
    }
    m_running = false;
    // What the server printed goes to the test's error output, which CTest
    // shows with a failing test: why it dropped a connection, or the report
    // of a sanitizer that ended it.
    const QByteArray said = m_process.readAll();
    if (!said.isEmpty())
        std::fprintf(stderr, "meetingd:\n%s\n", said.constData());
}
