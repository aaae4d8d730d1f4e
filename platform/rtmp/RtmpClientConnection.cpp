/*
 * Runs the client end of RTMP over one socket. Open obtains the socket and Attach performs the
 * handshake on it; after that, senders queue messages in m_session and Flush writes out what the
 * session has produced. On the receiving side ReadSome feeds incoming bytes to the session and
 * puts finished messages into m_pending, from which Connect, Receive and ReceiveCommand take them.
 * m_mutex guards the session and the writing, while m_pending belongs to the receiving thread.
 */
#include "RtmpClientConnection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
using Clock = std::chrono::steady_clock;

// Rounded up: a wait cut to 0 ms polls without blocking, and a caller that
// loops until its deadline would spin through the last millisecond.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

// Tries the resolved addresses in turn until one connects. The time limit applies to each address,
// so several silent ones add up. On failure, error holds the reason of the last attempt that gave
// one.
int ConnectTcp(const std::string& host, uint16_t port, int timeoutMs, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int resolved = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (resolved != 0) {
    error = std::string("cannot resolve ") + host + ": " + gai_strerror(resolved);
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // Non-blocking only while connecting, since a blocking connect would ignore timeoutMs.
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result = connect(fd, a->ai_addr, a->ai_addrlen);
    if (result < 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      result = poll(&p, 1, timeoutMs) == 1 ? 0 : -1;
      int soError = 0;
      socklen_t length = sizeof soError;
      // Writable means only that the attempt is over; SO_ERROR tells whether it succeeded.
      if (result == 0 && (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) < 0 || soError != 0)) result = -1;
      if (result < 0) error = soError ? std::strerror(soError) : "connection timed out";
    } else if (result < 0) {
      error = std::strerror(errno);
    }
    if (result < 0) {
      close(fd);
      fd = -1;
      continue;
    }
    // Back to blocking mode, which Flush relies on: it treats EAGAIN as a failed send.
    fcntl(fd, F_SETFL, flags);
  }
  freeaddrinfo(found);
  if (fd < 0 && error.empty()) error = "cannot connect to " + host;
  return fd;
}
}  // namespace

RtmpClientConnection::RtmpClientConnection(const RtmpLimits& limits)
    : m_limits(limits), m_session(RtmpSession::Role::Client, limits) {}

RtmpClientConnection::~RtmpClientConnection() { Close(); }

bool RtmpClientConnection::Fail(const std::string& why) {
  // The first reason is kept, as later failures are often just its consequences.
  if (m_error.empty()) m_error = why;
  return false;
}

bool RtmpClientConnection::Open(const std::string& host, uint16_t port, int timeoutMs) {
  std::string error;
  const int fd = m_connectHook ? m_connectHook(host, port, timeoutMs, error) : ConnectTcp(host, port, timeoutMs, error);
  if (fd < 0) return Fail(error.empty() ? "cannot connect" : error);
  return Attach(fd, timeoutMs);
}

bool RtmpClientConnection::Attach(int socket, int timeoutMs) {
  // Close takes m_mutex itself, so it must run before the lock below; the mutex is not recursive.
  Close();
  m_error.clear();
  m_socket = socket;
  int one = 1;
  // Calls are small and latency matters more than packing.
  setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A fresh session, so no handshake or chunk state of an earlier connection carries over.
    m_session = RtmpSession(RtmpSession::Role::Client, m_limits);
    m_session.Start();
  }
  if (!Flush()) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!m_session.IsEstablished()) {
    const int got = ReadSome(RemainingMs(deadline));
    if (got < 0) return false;
    // A result of 0 can also mean an interrupted wait, so the clock decides whether time is up.
    if (got == 0 && RemainingMs(deadline) == 0) {
      Close();
      return Fail("handshake timed out");
    }
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  // Nothing is flushed here; any output this queues leaves with the next Flush.
  m_session.SetOutgoingChunkSize(4096);
  return true;
}

bool RtmpClientConnection::Flush() {
  // Held from taking the output to its last byte, so that bytes from two sending threads cannot
  // mix or swap order.
  std::lock_guard<std::mutex> lock(m_mutex);
  const std::string out = m_session.TakeOutput();
  size_t sent = 0;
  while (sent < out.size() && m_socket >= 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the program.
    const ssize_t n = send(m_socket, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(std::string("send failed: ") + std::strerror(errno));
    sent += size_t(n);
  }
  return m_socket >= 0 || out.empty();
}

// 1: bytes were fed, 0: nothing within the time, -1: closed or broken.
int RtmpClientConnection::ReadSome(int timeoutMs) {
  if (m_socket < 0) return -1;
  pollfd p{m_socket, POLLIN, 0};
  const int ready = poll(&p, 1, timeoutMs);
  if (ready == 0) return 0;
  if (ready < 0) return errno == EINTR ? 0 : (Fail("poll failed"), -1);
  char buffer[16384];
  const ssize_t n = recv(m_socket, buffer, sizeof buffer, 0);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  if (n <= 0) {
    Fail(n == 0 ? "connection closed by the server" : std::string("receive failed: ") + std::strerror(errno));
    return -1;
  }
  std::vector<RtmpMessage> messages;
  bool ok;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ok = m_session.Feed(buffer, size_t(n), messages);
    if (!ok) m_error = m_session.Error();
  }
  // Queued even when Feed failed, so messages completed before the error can still be received.
  for (auto& message : messages) m_pending.push_back(std::move(message));
  if (!ok) return -1;
  // Sends whatever the session produced while being fed; the handshake loop in Attach has no other
  // flush between its reads.
  return Flush() ? 1 : -1;
}

bool RtmpClientConnection::SendMessage(const RtmpMessage& message) {
  if (m_socket < 0) return Fail("not connected");
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.Send(message);
  }
  return Flush();
}

bool RtmpClientConnection::SendCommand(const RtmpCommand& command, uint32_t streamId) {
  return SendMessage(command.ToMessage(streamId));
}

bool RtmpClientConnection::Call(const std::string& name, const AMFVariant& parameters) {
  return SendCommand(RtmpCommand::FromCall(name, parameters));
}

bool RtmpClientConnection::Connect(const AMFVariant& commandObject, const std::vector<AMFVariant>& extraArguments,
                                   RtmpCommand& reply, int timeoutMs) {
  RtmpCommand connect;
  connect.name = "connect";
  // NextTransactionId first returns 2, so ids drawn from it start after this one.
  connect.transactionId = 1;
  connect.commandObject = commandObject;
  connect.arguments = extraArguments;
  if (!SendCommand(connect)) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::deque<RtmpMessage> others;
  bool answered = false;
  for (;;) {
    // The whole queue is searched after each read. Messages that do not match stay in their order,
    // and an "_error" also counts as the answer, so the caller has to look at reply.name.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
      RtmpCommand command;
      if (it->type == RTMP_COMMAND_AMF0 && RtmpCommand::Decode(it->payload, command) && command.transactionId == 1 &&
          (command.name == "_result" || command.name == "_error")) {
        reply = std::move(command);
        it = m_pending.erase(it);
        answered = true;
        break;
      }
      ++it;
    }
    if (answered) return true;
    const int got = ReadSome(RemainingMs(deadline));
    if (got < 0) return false;
    if (got == 0 && RemainingMs(deadline) == 0) return Fail("no answer to connect");
  }
}

int RtmpClientConnection::Receive(RtmpMessage& message, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // A loop, because the bytes read may hold only part of a message. With a limit of 0 the socket
  // is still polled once.
  while (m_pending.empty()) {
    const int got = ReadSome(RemainingMs(deadline));
    if (got < 0) return -1;
    if (got == 0 && RemainingMs(deadline) == 0) return 0;
  }
  message = std::move(m_pending.front());
  m_pending.pop_front();
  return 1;
}

int RtmpClientConnection::ReceiveCommand(RtmpCommand& command, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    RtmpMessage message;
    // All rounds share one deadline, so a stream of skipped messages does not restart the wait.
    const int got = Receive(message, RemainingMs(deadline));
    if (got <= 0) return got;
    if (message.type != RTMP_COMMAND_AMF0) continue;
    if (!RtmpCommand::Decode(message.payload, command)) {
      Fail("malformed command from the server");
      Close();
      return -1;
    }
    return 1;
  }
}

void RtmpClientConnection::Shutdown() {
  // Leaves the descriptor open, so its number cannot be reused while another thread still polls or
  // reads it. It takes no lock, because a sender blocked in Flush would be holding it.
  if (m_socket >= 0) shutdown(m_socket, SHUT_RDWR);
}

void RtmpClientConnection::Close() {
  // Waits for a running Flush, so the descriptor is not closed in the middle of a send. Other
  // threads should use Shutdown, since the queue cleared here is the receiving thread's.
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_socket >= 0) {
    close(m_socket);
    // Makes a second Close harmless, such as the destructor's after an explicit one.
    m_socket = -1;
  }
  m_pending.clear();
}
