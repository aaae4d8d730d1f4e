#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>

#include "AMFVariant.h"
#include "RtmpClientConnection.h"

// [null, values...]: the parameter array of a server call.
inline AMFVariant CallParameters(std::initializer_list<AMFVariant> values) { return MakeCallParameters(values); }

// A meeting participant made of the client-side connection, as the media
// client will drive it: connect with the connect information, the join
// handshake, calls, and waiting for named invokes.
class TestParticipant {
 public:
  TestParticipant(uint16_t port, std::string meetingId, std::string nickname, uint32_t accountId = 0);

  // Opens (unless already attached) and sends connect; true when the server accepted.
  bool Connect(RtmpCommand* reply = nullptr);
  // Whiteboard pages, presence, participant list and bus replay, in the client's order.
  bool Join();
  bool ConnectAndJoin() { return Connect() && Join(); }
  bool Call(const std::string& name, const AMFVariant& parameters) { return m_connection.Call(name, parameters); }
  // The next invoke of that name; others received meanwhile are kept in order.
  bool WaitFor(const std::string& name, RtmpCommand& invoke, int timeoutMs = 10000);
  // Whether an invoke of that name arrives within the time.
  bool Receives(const std::string& name, int timeoutMs);
  // True when the server closed the connection within the time.
  bool IsDropped(int timeoutMs);

  // The web-service session the connect information names (chair grants).
  void SetWebSession(std::string session) { m_webSession = std::move(session); }
  // The role the connect information claims (0 attendee, 2 audit; others are claims a server must not believe).
  void SetUserType(int userType) { m_userType = userType; }
  uint32_t Id() const { return m_id; }
  const AMFVariant& UserList() const { return m_userList; }
  const AMFVariant& MsgList() const { return m_msgList; }
  RtmpClientConnection& Connection() { return m_connection; }

 private:
  uint16_t m_port;
  std::string m_meetingId;
  std::string m_nickname;
  uint32_t m_accountId;
  std::string m_webSession;
  int m_userType = 0;
  RtmpClientConnection m_connection;
  std::deque<RtmpCommand> m_backlog;
  uint32_t m_id = 0;
  AMFVariant m_userList;
  AMFVariant m_msgList;
};
