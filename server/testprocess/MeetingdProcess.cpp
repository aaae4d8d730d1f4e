#include "MeetingdProcess.h"

#include "TestTimeScale.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <utility>

namespace {

// The overload guard judges how late the server's loop runs, against a
// bound set for the optimised server. An instrumented server does the same
// work several times slower, so the server a test starts gets the bound times
// that slowdown: the tests' time scale where the build sets one
// (ThreadSanitizer's, the journeys' under AddressSanitizer), else the
// AddressSanitizer build's own TESSALY_SERVER_SLOWDOWN (CMakeLists.txt).
// Tests of the guard itself give their own bound.
#ifndef TESSALY_SERVER_SLOWDOWN
#define TESSALY_SERVER_SLOWDOWN 1
#endif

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
    m_httpPort = m_fixedHttpPort != 0 ? m_fixedHttpPort : FreePort();
    // Two probes in a row can be given the same port.
    do
        m_rtmpPort = FreePort();
    while (m_rtmpPort == m_httpPort);
    m_said.clear();
    // The server drops a connection that stays silent for three heartbeats;
    // in a slower instrumented build it waits as much longer as the tests do.
    // A later --silence-timeout of the test's own arguments wins.
    const QStringList arguments = QStringList{"--db", m_databasePath, "--http-port", QString::number(m_httpPort), "--rtmp-port",
                                      QString::number(m_rtmpPort), "--silence-timeout", QString::number(TestTimeScale::Ms(45000) / 1000),
                                      "--overload-lag", QString::number(250 * std::max(TestTimeScale::Factor(), TESSALY_SERVER_SLOWDOWN))}
        + m_arguments;
    if (m_descriptorLimit > 0) {
        // The shell sets both limits, then becomes the server (same process id).
        m_process.start(QStringLiteral("/bin/sh"),
            QStringList{"-c", QStringLiteral("ulimit -n %1 && exec \"$0\" \"$@\"").arg(m_descriptorLimit), Program()} + arguments);
    } else {
        m_process.start(Program(), arguments);
    }
    if (!m_process.waitForStarted(5000))
        return false;
    QByteArray text;
    // Seeding a new database hashes passwords: seconds on a loaded machine,
    // far more in an instrumented build, so the wait is generous.
    QDeadlineTimer deadline(90000);
    // The media application starts after the web service: both are up once it says so.
    // Matched with its address: the message of a port it could not take names the media application too.
    const QByteArray ready("media application on rtmp://");
    while (!deadline.hasExpired() && !text.contains(ready) && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        text += m_process.readAll();
    }
    text += m_process.readAll();
    m_said += text;
    if (output)
        *output += QString::fromUtf8(text);
    m_running = text.contains("web service on") && text.contains(ready) && m_process.state() == QProcess::Running;
    return m_running;
}

QString MeetingdProcess::Said()
{
    // What the server wrote reaches the process object only when it looks.
    for (int i = 0; i < 20 && m_process.waitForReadyRead(20); ++i)
        m_said += m_process.readAll();
    m_said += m_process.readAll();
    return QString::fromUtf8(m_said);
}

int MeetingdProcess::Terminate(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return -1;
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs))
        return -1;
    m_said += m_process.readAll();
    m_running = false;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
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
    const QByteArray said = m_said + m_process.readAll();
    m_said.clear();
    if (!said.isEmpty())
        std::fprintf(stderr, "meetingd:\n%s\n", said.constData());
}
