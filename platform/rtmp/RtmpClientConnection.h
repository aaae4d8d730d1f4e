#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "AMFVariant.h"
#include "RtmpCommand.h"
#include "RtmpSession.h"

// The client end of an RTMP connection over a blocking socket. One thread
// receives; any thread may send (sending is serialised). A proxy tunnel goes
// under it either through the connect hook or by handing an already-connected
// socket to Attach.
class RtmpClientConnection {
 public:
  // Returns a connected socket, or -1 with `error` set.
  using ConnectHook = std::function<int(const std::string& host, uint16_t port, int timeoutMs, std::string& error)>;

  explicit RtmpClientConnection(const RtmpLimits& limits = {});
  ~RtmpClientConnection();
  RtmpClientConnection(const RtmpClientConnection&) = delete;
  RtmpClientConnection& operator=(const RtmpClientConnection&) = delete;

  void SetConnectHook(ConnectHook hook) { m_connectHook = std::move(hook); }
  // TCP connection (or the hook's) and the handshake.
  bool Open(const std::string& host, uint16_t port, int timeoutMs);
  // Adopts a connected socket and runs the handshake over it.
  bool Attach(int socket, int timeoutMs);

  // Sends "connect" and waits for its _result or _error (returned in `reply`);
  // anything else that arrives meanwhile stays queued for Receive.
  bool Connect(const AMFVariant& commandObject, const std::vector<AMFVariant>& extraArguments, RtmpCommand& reply,
               int timeoutMs);
  // A named call without reply: parameters is [null, argument, ...].
  bool Call(const std::string& name, const AMFVariant& parameters);
  bool SendCommand(const RtmpCommand& command, uint32_t streamId = 0);
  bool SendMessage(const RtmpMessage& message);

  // 1: a message; 0: time-out; -1: the connection is closed or broken.
  int Receive(RtmpMessage& message, int timeoutMs);
  // As Receive, skipping everything but AMF0 commands (a malformed one breaks the connection).
  int ReceiveCommand(RtmpCommand& command, int timeoutMs);

  // Wakes a thread blocked in Receive from another thread; the connection ends.
  void Shutdown();
  void Close();
  bool IsOpen() const { return m_socket >= 0; }
  const std::string& Error() const { return m_error; }
  uint32_t NextTransactionId() { return ++m_transactionId; }

 private:
  bool Flush();
  int ReadSome(int timeoutMs);
  bool Fail(const std::string& why);

  RtmpLimits m_limits;
  ConnectHook m_connectHook;
  int m_socket = -1;
  std::mutex m_mutex;  // the session and the socket's sending side
  RtmpSession m_session;
  std::deque<RtmpMessage> m_pending;
  std::string m_error;
  uint32_t m_transactionId = 1;
};
