#include "RtmpServerConnection.h"

#include <QHostAddress>
#include <QTimer>

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "RtmpOutputTurn.h"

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
  m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  connect(m_socket.get(), &QTcpSocket::readyRead, this, &RtmpServerConnection::OnReadyRead);
  connect(m_socket.get(), &QTcpSocket::disconnected, this, [this] { Drop("peer closed the connection"); });
  connect(m_socket.get(), &QTcpSocket::errorOccurred, this,
          [this](QAbstractSocket::SocketError) { Drop(m_socket->errorString().toStdString()); });
  if (m_socket->bytesAvailable() > 0) QTimer::singleShot(0, this, &RtmpServerConnection::OnReadyRead);
}

RtmpServerConnection::~RtmpServerConnection() {
  if (m_flushScheduled) m_turn.Remove(*this);
  if (m_socket) m_socket->disconnect(this);
}

QString RtmpServerConnection::PeerAddress() const { return m_socket->peerAddress().toString(); }
QString RtmpServerConnection::LocalAddress() const { return m_socket->localAddress().toString(); }

qint64 RtmpServerConnection::PendingOutput() const {
  return m_closed ? 0 : m_socket->bytesToWrite() + qint64(m_session.OutputSize());
}

void RtmpServerConnection::OnReadyRead() {
  m_readScheduled = false;
  if (m_closed) return;
  char buffer[16384];
  qint64 budget = m_limits.readBudgetPerTurn;
  while (budget > 0 && !m_closed) {
    const qint64 n = m_socket->read(buffer, qMin<qint64>(sizeof buffer, budget));
    if (n <= 0) break;
    budget -= n;
    std::vector<RtmpMessage> messages;
    const bool ok = m_session.Feed(buffer, size_t(n), messages);
    for (const auto& message : messages) {
      if (m_closed) return;
      if (message.type == RTMP_COMMAND_AMF0) {
        RtmpCommand command;
        if (!RtmpCommand::Decode(message.payload, command)) {
          Drop("malformed AMF0 command");
          return;
        }
        command.messageStreamId = message.streamId;
        m_handler.OnRtmpCommand(*this, command);
      } else if (message.type == RTMP_COMMAND_AMF3 || message.type == RTMP_DATA_AMF3) {
        Drop("AMF3 is not spoken here");
        return;
      } else {
        m_handler.OnRtmpMedia(*this, message);
      }
    }
    if (!ok) {
      Drop("protocol error: " + m_session.Error());
      return;
    }
    ScheduleFlush();
  }
  if (!m_closed && m_socket->bytesAvailable() > 0 && !m_readScheduled) {
    // The rest waits for the next turn of the loop, after the other peers.
    m_readScheduled = true;
    QTimer::singleShot(0, this, &RtmpServerConnection::OnReadyRead);
  }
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

void RtmpServerConnection::TakeOutput() {
  if (!m_session.HasOutput()) return;
  const std::string out = m_session.TakeOutput();
  m_socket->write(out.data(), qint64(out.size()));
}

void RtmpServerConnection::Flush() {
  if (m_closed || !m_session.HasOutput()) return;
  const qintptr descriptor = m_socket->socketDescriptor();
  if (descriptor < 0 || m_socket->bytesToWrite() > 0) {
    // Earlier bytes still wait in the socket's buffer: these go behind them.
    TakeOutput();
    m_socket->flush();
  } else {
    // Straight to the kernel, without the socket's buffer and its write
    // notifier; only what the kernel does not take now is buffered.
    const std::string out = m_session.TakeOutput();
    const ssize_t sent = ::send(int(descriptor), out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      Drop(std::string("write failed: ") + std::strerror(errno));
      return;
    }
    const size_t taken = sent > 0 ? size_t(sent) : 0;
    if (taken < out.size()) m_socket->write(out.data() + taken, qint64(out.size() - taken));
  }
  if (m_closed) return;  // the flush found the peer gone
  if (m_socket->bytesToWrite() > m_limits.maxPendingOutput) Drop("peer does not read its data");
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
  // What was said before the end (a refusal) still goes out.
  TakeOutput();
  m_closed = true;
  // A dropped connection may outlive the turn (it is deleted later).
  if (m_flushScheduled) m_turn.Remove(*this);
  m_flushScheduled = false;
  m_socket->disconnect(this);
  m_socket->flush();
  m_socket->abort();
  m_handler.OnRtmpClosed(*this, reason);
}
