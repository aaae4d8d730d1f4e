/*
 * Takes over upload connections and writes their bodies to spool files on one thread of its own,
 * around poll. Receive and Answer queue commands and wake that thread through an eventfd; it posts
 * events back, which TakeEvents collects. A connection goes from Receiving to Waiting once its
 * body is spooled or the spool fails, to Answering when a response is given, then to Lingering and
 * Closed. Connections belong to the thread alone, so the mutex guards just what both sides touch:
 * the queues, the last id and the stop flag. Sockets are closed here, spools are not.
 */
#include "UploadReceiver.h"

#include "LoopPriority.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// What one connection reads at a time: the others get their turn after it.
constexpr qint64 kReadBuffer = 256 * 1024;
constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

// A write may take less than asked, so it goes on from where the last one stopped.
bool WriteAll(int fd, const char* data, qint64 size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size_t(size));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// An interrupted call counts as "nothing now": poll reports the socket again while there is still
// something to do.
bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }
}  // namespace

struct UploadReceiver::Connection {
  enum class State { Receiving, Waiting, Answering, Lingering, Closed };
  Id id = 0;
  int fd = -1;
  int spool = -1;
  // Body bytes still to come. ReadBody needs it above 0: a recv of no bytes returns 0, which would
  // pass for a hang-up.
  qint64 left = 0;
  State state = State::Receiving;
  QByteArray out;
  qsizetype sent = 0;
  qint64 dropped = 0;
  Clock::time_point lastActivity;
  Clock::time_point answerStart;
};

// The thread uses the eventfd, the buffer and the queues from its first moment. Members are set up
// in the order the class declares them, so m_thread has to be declared after all of these.
UploadReceiver::UploadReceiver(const Settings& settings, std::function<void()> wake)
    : m_settings(settings),
      m_wake(std::move(wake)),
      m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_buffer(new char[kReadBuffer]),
      m_thread([this] { Run(); }) {}

UploadReceiver::~UploadReceiver() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  Wake();
  // After the join no other thread touches m_commands, so it is read without the lock, and the
  // eventfd can be closed with nobody polling it.
  m_thread.join();
  // Uploads given but never taken up by the thread.
  for (const Command& command : m_commands)
    if (command.connection >= 0) ::close(command.connection);
  if (m_wakeFd >= 0) ::close(m_wakeFd);
}

UploadReceiver::Id UploadReceiver::Receive(int connection, int spool, qint64 expected, QByteArray first,
                                           bool sendContinue) {
  Id id;
  {
    std::lock_guard lock(m_mutex);
    // Once the lock is released the thread may post events for this id, even before the caller has
    // received it.
    id = ++m_lastId;
    m_commands.push_back(Command{id, connection, spool, expected, sendContinue, std::move(first)});
  }
  Wake();
  return id;
}

void UploadReceiver::Answer(Id id, QByteArray response) {
  {
    std::lock_guard lock(m_mutex);
    m_commands.push_back(Command{id, -1, -1, 0, false, std::move(response)});
  }
  Wake();
}

std::vector<UploadReceiver::Event> UploadReceiver::TakeEvents() {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_events, {});
}

void UploadReceiver::Wake() {
  const quint64 one = 1;
  [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void UploadReceiver::Post(Id id, Outcome outcome) {
  bool first;
  {
    std::lock_guard lock(m_mutex);
    // An event added to a list that isn't empty needs no wake-up, as the one for the first is
    // still to be served. The call comes after the lock is released, so m_wake may itself call
    // TakeEvents.
    first = m_events.empty();
    m_events.push_back(Event{id, outcome});
  }
  // One wake-up for all that waits: the loop takes every event at once.
  if (first && m_wake) m_wake();
}

bool UploadReceiver::TakeCommands(std::vector<std::unique_ptr<Connection>>& connections) {
  std::vector<Command> commands;
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return false;
    commands = std::exchange(m_commands, {});
  }
  const auto now = Clock::now();
  for (Command& command : commands) {
    if (command.connection >= 0) {
      auto connection = std::make_unique<Connection>();
      connection->id = command.id;
      connection->fd = command.connection;
      connection->spool = command.spool;
      connection->left = command.expected;
      connection->lastActivity = now;
      ::fcntl(connection->fd, F_SETFL, ::fcntl(connection->fd, F_GETFL) | O_NONBLOCK);
      // Never more than the announced length; the rest is what comes after the body.
      const qint64 take = std::min<qint64>(command.bytes.size(), connection->left);
      // With 1000 bytes expected and 1200 given, 1000 are spooled and 200 count as dropped; with
      // 300 given, 700 are left to receive.
      connection->dropped = command.bytes.size() - take;
      if (command.sendContinue) connection->out = kContinue;
      connections.push_back(std::move(connection));
      Connection& added = *connections.back();
      if (!WriteAll(added.spool, command.bytes.constData(), take)) {
        added.state = Connection::State::Waiting;
        Post(added.id, Outcome::SpoolFailed);
        continue;
      }
      added.left -= take;
      if (added.left == 0) {
        added.state = Connection::State::Waiting;
        Post(added.id, Outcome::Received);
        continue;
      }
      Flush(added);
      continue;
    }
    const auto found = std::find_if(connections.begin(), connections.end(),
                                     [&](const auto& connection) { return connection->id == command.id; });
    // The peer may have gone while its answer was being prepared; the answer is then discarded.
    if (found == connections.end() || (*found)->state == Connection::State::Closed) continue;
    Connection& answered = **found;
    // This may come before the body is whole: leaving Receiving ends the spooling, and what still
    // arrives is dropped.
    answered.state = Connection::State::Answering;
    answered.out = std::move(command.bytes);
    answered.sent = 0;
    answered.answerStart = now;
    Flush(answered);
  }
  return true;
}

void UploadReceiver::Run() {
  // The relay comes first: this thread gets the processor time the event loop leaves.
  LoopPriority::LowerThisThread();
  std::vector<std::unique_ptr<Connection>> connections;
  std::vector<pollfd> polled;
  while (TakeCommands(connections)) {
    // Closed connections go before the poll list is built, and none is removed until the next
    // round, so polled[i] stays matched to connections[i - 1].
    std::erase_if(connections, [](const auto& connection) { return connection->state == Connection::State::Closed; });
    const auto now = Clock::now();
    polled.assign(1, pollfd{m_wakeFd, POLLIN, 0});
    std::optional<Clock::time_point> due;
    auto dueBy = [&](Clock::time_point when) { due = due ? std::min(*due, when) : when; };
    for (const auto& connection : connections) {
      short events = POLLRDHUP;
      // Past drainBytes, POLLIN is no longer asked for; unread data would otherwise make poll
      // return at once, over and over.
      const bool draining = connection->dropped < m_settings.drainBytes;
      switch (connection->state) {
        case Connection::State::Receiving:
          events |= POLLIN;
          dueBy(connection->lastActivity + m_settings.idleTimeout);
          break;
        case Connection::State::Answering:
        case Connection::State::Lingering:
          // Sending and lingering share one allowance counted from the answer's start: with a
          // linger of 5 s, an answer that took 3 s to send leaves 2 s.
          dueBy(connection->answerStart + m_settings.linger);
          [[fallthrough]];
        case Connection::State::Waiting:
          if (draining) events |= POLLIN;
          break;
        case Connection::State::Closed: break;
      }
      if (connection->sent < connection->out.size()) events |= POLLOUT;
      polled.push_back(pollfd{connection->fd, events, 0});
    }
    int timeout = -1;
    if (due) {
      // Rounded up, so that 1.2 ms to go waits 2 ms rather than waking early and spinning until
      // the deadline.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count();
      timeout = int(std::clamp<long long>(wait, 0, 60000));
    }
    if (::poll(polled.data(), nfds_t(polled.size()), timeout) < 0 && errno != EINTR) continue;
    // One read clears any number of wake-ups. It comes before the next TakeCommands, so a command
    // queued after that makes the eventfd readable again and isn't slept through.
    if (polled[0].revents & POLLIN) {
      quint64 count;
      [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
    }
    for (size_t i = 1; i < polled.size(); ++i)
      if (polled[i].revents) {
        Service(*connections[i - 1], polled[i].revents);
        LoopPriority::GiveWay();
      }
    const auto after = Clock::now();
    for (const auto& connection : connections) {
      switch (connection->state) {
        case Connection::State::Receiving:
          // A body that stopped is cut, its place freed for the next.
          if (after - connection->lastActivity > m_settings.idleTimeout) Close(*connection, true);
          break;
        case Connection::State::Answering:
        case Connection::State::Lingering:
          if (after - connection->answerStart > m_settings.linger)
            Close(*connection, connection->state == Connection::State::Answering);
          break;
        // Waiting has no deadline: unless the peer goes, the connection is held until Answer is
        // called for it.
        case Connection::State::Waiting:
        case Connection::State::Closed: break;
      }
    }
  }
  // Stopping posts no events for the uploads it cuts off.
  for (const auto& connection : connections)
    if (connection->state != Connection::State::Closed) ::close(connection->fd);
}

void UploadReceiver::Service(Connection& connection, short revents) {
  if (revents & POLLOUT) Flush(connection);
  if (connection.state == Connection::State::Closed) return;
  if (!(revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))) return;
  if (connection.state == Connection::State::Receiving) return ReadBody(connection);
  if (connection.dropped < m_settings.drainBytes) return Drop(connection);
  // Past what is read of it, a peer that hangs up or fails is gone all the same.
  Close(connection, connection.state != Connection::State::Lingering);
}

void UploadReceiver::ReadBody(Connection& connection) {
  // All connections can share m_buffer because one thread runs them and the bytes are spooled
  // before the next read. Capping at left keeps what follows the body out of the spool.
  const ssize_t got = ::recv(connection.fd, m_buffer.get(), size_t(std::min(kReadBuffer, connection.left)), 0);
  if (got < 0 && WouldBlock()) return;
  // Hung up (or failed) before the body was whole.
  if (got <= 0) return Close(connection, true);
  connection.lastActivity = Clock::now();
  if (!WriteAll(connection.spool, m_buffer.get(), got)) {
    connection.state = Connection::State::Waiting;
    return Post(connection.id, Outcome::SpoolFailed);
  }
  connection.left -= got;
  if (connection.left > 0) return;
  connection.state = Connection::State::Waiting;
  Post(connection.id, Outcome::Received);
}

void UploadReceiver::Drop(Connection& connection) {
  // Above 0, as Service checks the bound first; a zero-sized recv would look like a hang-up.
  const qint64 room = std::min(kReadBuffer, m_settings.drainBytes - connection.dropped);
  const ssize_t got = ::recv(connection.fd, m_buffer.get(), size_t(room), 0);
  if (got < 0 && WouldBlock()) return;
  // Gone: an answered one needs no word of it.
  if (got <= 0) return Close(connection, connection.state != Connection::State::Lingering);
  connection.dropped += got;
}

void UploadReceiver::Flush(Connection& connection) {
  while (connection.sent < connection.out.size()) {
    const ssize_t sent = ::send(connection.fd, connection.out.constData() + connection.sent,
                                size_t(connection.out.size() - connection.sent), MSG_NOSIGNAL);
    if (sent < 0 && WouldBlock()) return;
    if (sent <= 0) return Close(connection, connection.state != Connection::State::Lingering);
    connection.sent += sent;
  }
  // The interim "100 Continue" is sent through here too, and must not shut the socket or end the
  // upload.
  if (connection.state != Connection::State::Answering) return;
  // The answer is out: no more to say, and what the peer still sends is read
  // and dropped until it stops or the linger ends (closing with its data
  // unread could reset the connection and take the answer with it).
  ::shutdown(connection.fd, SHUT_WR);
  connection.state = Connection::State::Lingering;
  Post(connection.id, Outcome::Answered);
}

// tell is false once Answered has been posted, so that an upload already reported as answered
// isn't reported as Ended too.
void UploadReceiver::Close(Connection& connection, bool tell) {
  if (connection.state == Connection::State::Closed) return;
  ::close(connection.fd);
  connection.state = Connection::State::Closed;
  if (tell) Post(connection.id, Outcome::Ended);
}
