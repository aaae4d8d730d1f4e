#include "RtmpServerConnection.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "RtmpOutputTurn.h"

namespace {
// One read takes up to this much; the session keeps what it is given.
constexpr size_t kReadChunk = 64 * 1024;
}  // namespace

uint64_t RtmpServerConnection::s_nextId = 1;

RtmpServerConnection::RtmpServerConnection(std::unique_ptr<QTcpSocket> socket, const Limits& limits,
                                           IRtmpServerConnectionHandler& handler, RtmpOutputTurn& turn,
                                           QObject* parent)
    : QObject(parent),
      m_id(s_nextId++),
      m_socket(std::move(socket)),
      m_limits(limits),
      m_handler(handler),
      m_turn(turn),
      m_session(RtmpSession::Role::Server, limits.rtmp) {
  m_socket->setParent(nullptr);
  m_peerAddress = m_socket->peerAddress();
  m_localAddress = m_socket->localAddress();
  const qintptr descriptor = m_socket->socketDescriptor();
  if (descriptor < 0) return;  // never connected: output goes nowhere
  m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  // Qt's socket cannot give its descriptor up: the connection takes a
  // duplicate and closes Qt's, whose notifiers leave the loop with it.
  const QByteArray early = m_socket->readAll();
  m_fd = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
  m_socket->abort();
  if (m_fd < 0) {
    const std::string why = std::string("cannot keep the connection: ") + std::strerror(errno);
    QTimer::singleShot(0, this, [this, why] { Drop(why); });
    return;
  }
  m_loop = IDescriptorLoop::OfThisThread();
  if (m_loop) {
    m_loop->Watch(m_fd, *this);
  } else {
    m_readNotifier = std::make_unique<QSocketNotifier>(qintptr(m_fd), QSocketNotifier::Read);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this, &RtmpServerConnection::OnReadable);
    m_writeNotifier = std::make_unique<QSocketNotifier>(qintptr(m_fd), QSocketNotifier::Write);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, &RtmpServerConnection::OnWritable);
  }
  if (!early.isEmpty()) {
    // The handler hears of the connection only once it is constructed.
    QTimer::singleShot(0, this, [this, early] { Consume(early.constData(), size_t(early.size())); });
  }
}

RtmpServerConnection::~RtmpServerConnection() {
  if (m_flushScheduled) m_turn.Remove(*this);
  CloseDescriptor();
}

QString RtmpServerConnection::PeerAddress() const { return m_peerAddress.toString(); }
QString RtmpServerConnection::LocalAddress() const { return m_localAddress.toString(); }

qint64 RtmpServerConnection::PendingOutput() const {
  return m_closed ? 0 : qint64(m_unsent.size() - m_unsentAt) + qint64(m_session.OutputSize());
}

bool RtmpServerConnection::HasWaitingInput() const {
  int waiting = 0;
  return !m_closed && m_fd >= 0 && ::ioctl(m_fd, FIONREAD, &waiting) == 0 && waiting > 0;
}

void RtmpServerConnection::OnReadable() {
  // One buffer for every connection of the thread: what a read brings is
  // handed to the session before the next read.
  thread_local std::unique_ptr<char[]> buffer(new char[kReadChunk]);
  qint64 budget = m_limits.readBudgetPerTurn;
  while (budget > 0 && !m_closed) {
    const size_t wanted = size_t(std::min<qint64>(budget, qint64(kReadChunk)));
    const ssize_t n = ::recv(m_fd, buffer.get(), wanted, MSG_DONTWAIT);
    if (n == 0) {
      Drop("peer closed the connection");
      return;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) Drop(std::string("read failed: ") + std::strerror(errno));
      return;
    }
    budget -= n;
    if (!Consume(buffer.get(), size_t(n))) return;
    // A short read emptied the kernel's queue; the notifier tells of more.
    // What is left over the budget waits for the next turn, after the others.
    if (size_t(n) < wanted) return;
  }
}

bool RtmpServerConnection::Consume(const char* data, size_t size) {
  if (m_closed) return false;
  std::vector<RtmpMessage> messages;
  const bool ok = m_session.Feed(data, size, messages);
  for (const auto& message : messages) {
    if (m_closed) return false;
    if (message.type == RTMP_COMMAND_AMF0) {
      RtmpCommand command;
      if (!RtmpCommand::Decode(message.payload, command)) {
        Drop("malformed AMF0 command");
        return false;
      }
      command.messageStreamId = message.streamId;
      m_handler.OnRtmpCommand(*this, command);
    } else if (message.type == RTMP_COMMAND_AMF3 || message.type == RTMP_DATA_AMF3) {
      Drop("AMF3 is not spoken here");
      return false;
    } else {
      m_handler.OnRtmpMedia(*this, message);
    }
  }
  if (m_closed) return false;
  if (!ok) {
    Drop("protocol error: " + m_session.Error());
    return false;
  }
  ScheduleFlush();
  return true;
}

void RtmpServerConnection::ScheduleFlush() {
  if (m_closed || !m_session.HasOutput()) return;
  // A peer that gets a burst (a relay of many senders' calls in one turn)
  // costs one write at the turn's end, not one per message; past the bound
  // its output is judged now.
  if (qint64(m_session.OutputSize()) > m_limits.maxPendingOutput) {
    Flush();
    return;
  }
  if (m_flushScheduled) return;
  m_flushScheduled = true;
  m_turn.Add(*this);
}

void RtmpServerConnection::EndTurn() {
  m_flushScheduled = false;
  Flush();
}

void RtmpServerConnection::Flush() {
  if (m_closed || !m_session.HasOutput()) return;
  Send(m_session.TakeOutput());
  if (m_closed) return;  // the write found the peer gone
  if (PendingOutput() > m_limits.maxPendingOutput) Drop("peer does not read its data");
}

void RtmpServerConnection::Send(std::string out) {
  if (m_fd < 0) return;
  if (m_unsentAt < m_unsent.size()) {
    // Earlier bytes still wait for the kernel: these go behind them.
    m_unsent.append(out);
    return;
  }
  const ssize_t sent = ::send(m_fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    Drop(std::string("write failed: ") + std::strerror(errno));
    return;
  }
  const size_t taken = sent > 0 ? size_t(sent) : 0;
  if (taken == out.size()) return;
  m_unsent = std::move(out);
  m_unsentAt = taken;
  WatchWrites(true);
}

void RtmpServerConnection::OnWritable() {
  if (m_closed || m_fd < 0) return;
  const ssize_t sent = ::send(m_fd, m_unsent.data() + m_unsentAt, m_unsent.size() - m_unsentAt,
                              MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
      Drop(std::string("write failed: ") + std::strerror(errno));
    return;
  }
  m_unsentAt += size_t(sent);
  if (m_unsentAt < m_unsent.size()) return;
  m_unsent.clear();
  m_unsentAt = 0;
  WatchWrites(false);
}

void RtmpServerConnection::WatchWrites(bool on) {
  if (m_fd < 0) return;
  if (m_loop)
    m_loop->WatchWrites(m_fd, on);
  else if (m_writeNotifier)
    m_writeNotifier->setEnabled(on);
}

void RtmpServerConnection::CloseDescriptor() {
  // The descriptor leaves the loop before its number can come back for another socket.
  // (A loop already gone, as at exit, has nothing to forget.)
  if (m_loop && m_fd >= 0 && IDescriptorLoop::OfThisThread() == m_loop) m_loop->Unwatch(m_fd);
  if (m_readNotifier) m_readNotifier->setEnabled(false);
  if (m_writeNotifier) m_writeNotifier->setEnabled(false);
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

void RtmpServerConnection::SendMessage(const RtmpMessage& message) {
  if (m_closed) return;
  m_session.Send(message);
  ScheduleFlush();
}

void RtmpServerConnection::SendCommand(const RtmpCommand& command, uint32_t streamId) {
  SendMessage(command.ToMessage(streamId));
}

void RtmpServerConnection::SendInvoke(const std::string& name, const AMFVariant& parameters) {
  SendCommand(RtmpCommand::FromCall(name, parameters));
}

void RtmpServerConnection::AnswerConnect(double transactionId, bool accepted, const AMFVariant& info) {
  if (m_closed) return;
  m_session.SendWindowAckSize(2500000);
  m_session.SendPeerBandwidth(2500000, 2);
  m_session.SetOutgoingChunkSize(4096);
  RtmpCommand reply;
  reply.name = accepted ? "_result" : "_error";
  reply.transactionId = transactionId;
  reply.commandObject = AMFVariant::MakeObject();
  reply.commandObject["fmsVer"] = "FMS/3,5,7,7009";
  reply.commandObject["capabilities"] = 31.0;
  reply.commandObject["mode"] = 1.0;
  reply.arguments.push_back(info);
  SendCommand(reply);
}

void RtmpServerConnection::SendStatus(uint32_t streamId, const AMFVariant& info) {
  RtmpCommand status;
  status.name = "onStatus";
  status.arguments.push_back(info);
  SendCommand(status, streamId);
}

void RtmpServerConnection::Drop(const std::string& reason) {
  if (m_closed) return;
  // What was said before the end (a refusal) still goes out, as far as the
  // kernel takes it now.
  if (m_session.HasOutput()) Send(m_session.TakeOutput());
  if (m_closed) return;  // that write found the peer gone and said so
  if (m_unsentAt < m_unsent.size() && m_fd >= 0)
    (void)::send(m_fd, m_unsent.data() + m_unsentAt, m_unsent.size() - m_unsentAt, MSG_NOSIGNAL | MSG_DONTWAIT);
  m_unsent.clear();
  m_unsentAt = 0;
  m_closed = true;
  // A dropped connection may outlive the turn (it is deleted later).
  if (m_flushScheduled) m_turn.Remove(*this);
  m_flushScheduled = false;
  CloseDescriptor();
  m_handler.OnRtmpClosed(*this, reason);
}
