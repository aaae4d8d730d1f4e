#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

#include <cstdint>
#include <memory>
#include <string>

#include "IDescriptorLoop.h"
#include "IRtmpServerConnectionHandler.h"
#include "RtmpCommand.h"
#include "RtmpSession.h"

class QSocketNotifier;
class RtmpOutputTurn;

// The server end of one RTMP connection on the Qt event loop. It reads at most
// a bounded amount per turn of the loop, so one busy peer cannot starve the
// others, and drops a peer that breaks the protocol or stops reading.
// It works the socket's descriptor itself: Qt's buffered socket asks the
// kernel how much is waiting before every read and copies everything through
// its own buffer, which a relay of small messages pays on every call.
class RtmpServerConnection : public QObject, private IReadyHandler {
  Q_OBJECT

 public:
  struct Limits {
    RtmpLimits rtmp;
    qint64 readBudgetPerTurn = 64 * 1024;
    qint64 maxPendingOutput = 8 * 1024 * 1024;
  };

  // `turn` writes the output of every connection of the thread at the end of
  // the loop's turn; it outlives the connection.
  RtmpServerConnection(std::unique_ptr<QTcpSocket> socket, const Limits& limits, IRtmpServerConnectionHandler& handler,
                       RtmpOutputTurn& turn, QObject* parent = nullptr);
  ~RtmpServerConnection() override;

  uint64_t Id() const { return m_id; }
  // Input the kernel holds that has not been read yet.
  bool HasWaitingInput() const;
  bool IsClosed() const { return m_closed; }
  QString PeerAddress() const;
  QString LocalAddress() const;
  // Bytes sent but not yet taken by the peer's socket: how far it lags.
  qint64 PendingOutput() const;
  // Output is handed to the kernel once per turn of the event loop (at the
  // start of the next turn: the messages of one turn in one write), or at
  // once past the output bound.

  // Bounds for the input from now on (widened when the peer is admitted).
  void SetLimits(const RtmpLimits& limits) { m_session.SetLimits(limits); }
  void SendMessage(const RtmpMessage& message);
  void SendCommand(const RtmpCommand& command, uint32_t streamId = 0);
  // A server call to the client: name, transaction 0, then parameters (command object first).
  void SendInvoke(const std::string& name, const AMFVariant& parameters);
  // Window size, peer bandwidth and chunk size, then _result or _error for connect.
  void AnswerConnect(double transactionId, bool accepted, const AMFVariant& info);
  void SendStatus(uint32_t streamId, const AMFVariant& info);
  // Ends the connection; the handler hears OnRtmpClosed once.
  void Drop(const std::string& reason);
  // The turn's output to the kernel (called by the turn).
  void EndTurn();

 private:
  void OnReadable() override;
  void OnWritable() override;
  void WatchWrites(bool on);
  // False once the connection is closed.
  bool Consume(const char* data, size_t size);
  void Flush();
  void ScheduleFlush();
  // Hands the kernel what it takes now; the rest waits for the write notifier.
  void Send(std::string out);
  void CloseDescriptor();

  static uint64_t s_nextId;
  uint64_t m_id;
  // Closed at once: kept only so that whoever counts sockets by their lifetime
  // still sees this one open. The connection owns a duplicate of its descriptor.
  std::unique_ptr<QTcpSocket> m_socket;
  int m_fd = -1;
  QHostAddress m_peerAddress;
  QHostAddress m_localAddress;
  // The loop that calls the connection straight, or else Qt's notifiers.
  IDescriptorLoop* m_loop = nullptr;
  std::unique_ptr<QSocketNotifier> m_readNotifier;
  std::unique_ptr<QSocketNotifier> m_writeNotifier;
  // Bytes the kernel did not take yet, from m_unsentAt on.
  std::string m_unsent;
  size_t m_unsentAt = 0;
  Limits m_limits;
  IRtmpServerConnectionHandler& m_handler;
  RtmpOutputTurn& m_turn;
  RtmpSession m_session;
  bool m_closed = false;
  bool m_flushScheduled = false;
};
