#pragma once
// The built meetingd run as a child process on free ports of 127.0.0.1, with
// the database file the test names.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

class MeetingdProcess
{
public:
    explicit MeetingdProcess(QString databasePath);
    ~MeetingdProcess(); // Stop()
    MeetingdProcess(const MeetingdProcess&) = delete;
    MeetingdProcess& operator=(const MeetingdProcess&) = delete;

    // Starts meetingd and waits until its web service and media application are up. What the server
    // printed meanwhile is appended to *output, when given.
    bool Start(QString* output = nullptr);
    // Before Start: options beside the ports and the database, and a
    // descriptor limit (soft and hard) to start the server under.
    void SetArguments(QStringList arguments) { m_arguments = std::move(arguments); }
    void SetDescriptorLimit(int limit) { m_descriptorLimit = limit; }
    // Before Start: the web service on this port instead of a free one (0: a free one).
    void SetHttpPort(quint16 port) { m_fixedHttpPort = port; }
    // What the server printed so far (read now), from its start on.
    QString Said();
    qint64 Pid() const { return m_process.processId(); }
    quint16 RtmpPort() const { return m_rtmpPort; }
    // Sends SIGTERM and waits; the exit code, or -1 when it did not end
    // normally within the time.
    int Terminate(int timeoutMs);
    // Ends the server; what it printed since the start goes to stderr.
    void Stop();

    quint16 HttpPort() const { return m_httpPort; }
    // <build>/bin/meetingd (test programs live in <build>/tests).
    static QString Program();

private:
    bool StartOnFreePorts(QString* output);

    QString m_databasePath;
    QProcess m_process;
    quint16 m_httpPort = 0;
    quint16 m_rtmpPort = 0;
    QStringList m_arguments;
    int m_descriptorLimit = 0;
    quint16 m_fixedHttpPort = 0;
    QByteArray m_said;
    bool m_running = false; // started, and not stopped by Stop() yet
};
