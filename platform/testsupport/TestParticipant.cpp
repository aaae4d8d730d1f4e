/*
 * Plays one meeting client over a single RTMP connection: connect, the join handshake, then waits
 * for named invokes. Join and Receives go through WaitFor, which sets invokes of other names aside
 * in m_backlog, so one that arrives early is still found by a later wait. IsDropped reads the
 * connection directly and discards what it gets, so nothing it reads can be waited for afterwards.
 */
#include "TestParticipant.h"

#include <chrono>

TestParticipant::TestParticipant(uint16_t port, std::string meetingId, std::string nickname, uint32_t accountId)
    : m_port(port), m_meetingId(std::move(meetingId)), m_nickname(std::move(nickname)), m_accountId(accountId) {}

bool TestParticipant::Connect(RtmpCommand* reply) {
  // A connection attached beforehand (a tunnel) is used as it is.
  if (!m_connection.IsOpen() && !m_connection.Open("127.0.0.1", m_port, 5000)) return false;
  AMFVariant object = AMFVariant::MakeObject();
  object["app"] = "meeting";
  object["tcUrl"] = "rtmp://127.0.0.1:" + std::to_string(m_port) + "/meeting";
  object["objectEncoding"] = 0.0;
  AMFVariant info = AMFVariant::MakeObject();
  info["meetingID"] = m_meetingId;
  info["meetingName"] = "meeting";
  info["meetingParam"]["m_ClientType"] = 0;
  info["meetingParam"]["m_RuntimeType"] = 0;
  info["meetingParam"]["m_NickName"] = m_nickname;
  info["meetingParam"]["m_UserType"] = m_userType;
  info["meetingParam"]["m_BuddyID"] = m_accountId;
  if (!m_webSession.empty()) info["session"] = m_webSession;
  RtmpCommand answer;
  if (!m_connection.Connect(object, {info}, answer, 5000)) return false;
  // Copied before the name is checked, so a caller also sees the answer of a server that refused.
  if (reply) *reply = answer;
  return answer.name == "_result";
}

bool TestParticipant::Join() {
  RtmpCommand invoke;
  if (!Call("ServerFunc_WBRequestDocs", CallParameters({0})) || !WaitFor("ClientFunc_DocsAll", invoke)) return false;
  if (!Call("ServerFunc_EnablePresence", CallParameters({})) || !WaitFor("ClientFunc_EnablePresence", invoke))
    return false;
  // An invoke without arguments leaves the id at 0, which the last line turns into a failed join.
  m_id = invoke.arguments.empty() ? 0 : invoke.arguments[0]["m_MeetBuddyID"].AsUInt();
  if (!WaitFor("ClientFunc_UserInList", invoke)) return false;
  m_userList = invoke.arguments.empty() ? AMFVariant() : invoke.arguments[0];
  if (!WaitFor("Remote_MsgList", invoke)) return false;
  m_msgList = invoke.arguments.empty() ? AMFVariant() : invoke.arguments[0];
  return m_id != 0;
}

bool TestParticipant::WaitFor(const std::string& name, RtmpCommand& invoke, int timeoutMs) {
  for (auto it = m_backlog.begin(); it != m_backlog.end(); ++it) {
    if (it->name == name) {
      invoke = std::move(*it);
      m_backlog.erase(it);
      return true;
    }
  }
  // Set once for the whole wait, so a stream of other invokes cannot prolong it. The backlog was
  // searched first, so even a zero timeout finds an invoke that came earlier.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Rounded up, or the last millisecond is spent spinning.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    RtmpCommand command;
    if (m_connection.ReceiveCommand(command, int(left.count())) != 1) return false;
    if (command.name == name) {
      invoke = std::move(command);
      return true;
    }
    m_backlog.push_back(std::move(command));
  }
}

bool TestParticipant::Receives(const std::string& name, int timeoutMs) {
  RtmpCommand invoke;
  return WaitFor(name, invoke, timeoutMs);
}

// Only a negative result counts as dropped; messages and quiet spells just lead to the next read.
// A timeout of 0 gives false without reading.
bool TestParticipant::IsDropped(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    RtmpMessage message;
    if (m_connection.Receive(message, 100) < 0) return true;
  }
  return false;
}
