/*
 * Runs a loopback TCP echo server in a forked child and gives the parent its port. Start binds and
 * listens before forking, so clients can connect as soon as it returns; the child then stays in
 * Serve until Stop ends it with SIGTERM.
 */
#include "EchoProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void Serve(int listener) {
  const int poller = epoll_create1(0);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = listener;
  epoll_ctl(poller, EPOLL_CTL_ADD, listener, &event);
  epoll_event ready[64];
  char buffer[4096];
  for (;;) {
    const int count = epoll_wait(poller, ready, 64, -1);
    for (int i = 0; i < count; ++i) {
      const int fd = ready[i].data.fd;
      if (fd == listener) {
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        const int one = 1;
        // Sends small replies at once instead of letting Nagle's algorithm hold them back, which
        // would show up as latency.
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        epoll_event added{};
        added.events = EPOLLIN;
        added.data.fd = client;
        epoll_ctl(poller, EPOLL_CTL_ADD, client, &added);
        continue;
      }
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fd);
        continue;
      }
      // A write may take only part of the data, so the rest is sent in further rounds.
      for (ssize_t sent = 0; sent < n;) {
        const ssize_t w = write(fd, buffer + sent, size_t(n - sent));
        if (w <= 0) break;
        sent += w;
      }
    }
  }
}

}  // namespace

EchoProcess::~EchoProcess() { Stop(); }

uint16_t EchoProcess::Start() {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return 0;
  // The port stays 0, so the kernel picks a free one and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1024) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener);
    return 0;
  }
  m_pid = fork();
  if (m_pid == 0) Serve(listener);
  close(listener);
  if (m_pid < 0) return 0;
  return ntohs(address.sin_port);
}

void EchoProcess::Stop() {
  // kill with -1 or 0 would signal many processes instead of one child.
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}
