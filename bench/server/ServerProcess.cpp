/*
 * Runs the RTMP server in a forked child with its own Qt event loop, so its memory and threads
 * stay apart from the benchmark's clients. Start blocks on a pipe until the child reports its
 * port, where 0 means failure. The child then serves until Stop or the destructor kills and reaps
 * it.
 */
#include "ServerProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cstdio>
#include <fstream>

#include "EpollEventDispatcher.h"
#include "MeetingRtmpServer.h"

ServerProcess::~ServerProcess() { Stop(); }

uint16_t ServerProcess::Start(const std::string& databasePath) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  m_pid = fork();
  if (m_pid < 0) return 0;
  if (m_pid == 0) {
    close(fds[0]);
    int argc = 1;
    char name[] = "meetingd-bench";
    char* argv[] = {name, nullptr};
    QCoreApplication::setEventDispatcher(new EpollEventDispatcher);  // as meetingd does
    QCoreApplication app(argc, argv);
    MeetingRtmpServer::Settings settings;
    // The benchmark's clients send no heartbeats; a real client's keep it in
    // however long a large meeting takes to fill.
    settings.silenceTimeout = std::chrono::minutes(10);
    MeetingRtmpServer server(settings);
    uint16_t port = 0;
    if (server.Start(QHostAddress::LocalHost, 0, QString::fromStdString(databasePath))) port = server.Port();
    if (write(fds[1], &port, sizeof port) != sizeof port || port == 0) _exit(1);
    close(fds[1]);
    app.exec();
    _exit(0);
  }
  // With this copy closed, a child that dies before writing gives end of file, so the read comes
  // up short and Start returns 0 instead of hanging.
  close(fds[1]);
  uint16_t port = 0;
  if (read(fds[0], &port, sizeof port) != sizeof port) port = 0;
  close(fds[0]);
  return port;
}

void ServerProcess::Stop() {
  // Needed before kill, which takes -1 to mean every process the caller may signal.
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

long ServerProcess::ResidentKiB() const {
  std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    long kib = 0;
    if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kib) == 1) return kib;
  }
  return 0;
}
