#pragma once
// The built meetingd run as a child process on free ports of 127.0.0.1, with
// the database file the test names.

#include <QProcess>
#include <QString>

class MeetingdProcess
{
public:
    explicit MeetingdProcess(QString databasePath);
    ~MeetingdProcess(); // Stop()
    MeetingdProcess(const MeetingdProcess&) = delete;
    MeetingdProcess& operator=(const MeetingdProcess&) = delete;

    // Starts meetingd and waits until its web service is up. What the server
    // printed meanwhile is appended to *output, when given.
    bool Start(QString* output = nullptr);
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
    bool m_running = false; // started, and not stopped by Stop() yet
};
