#include "MeetingRtmpServer.h"

#include <QLoggingCategory>
#include <QTcpSocket>


#include <algorithm>

Q_LOGGING_CATEGORY(lcRtmpRefusal, "meetingd.refusal.rtmp")

namespace {
using Clock = std::chrono::steady_clock;

constexpr size_t kMaxMeetingId = 64;
constexpr size_t kMaxWebSession = 128;
constexpr std::chrono::milliseconds kProbePeriod{100};

// A meeting id names a room and a database key: plain characters only.
bool IsValidMeetingId(const std::string& id) {
  if (id.empty() || id.size() > kMaxMeetingId) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' ||
           c == '.';
  });
}

// The meeting of a connection: "meetingID" of the connect information, else the
// last segment of the application name ("meeting/42" or "42").
std::string MeetingIdOf(const RtmpCommand& connect) {
  if (!connect.arguments.empty()) {
    const std::string id = connect.arguments[0]["meetingID"].AsString();
    if (!id.empty()) return id;
  }
  std::string app = connect.commandObject["app"].AsString();
  while (!app.empty() && app.back() == '/') app.pop_back();
  const size_t slash = app.rfind('/');
  return slash == std::string::npos ? app : app.substr(slash + 1);
}
}  // namespace

MeetingRtmpServer::MeetingRtmpServer(QObject* parent) : MeetingRtmpServer(Settings{}, parent) {}

MeetingRtmpServer::MeetingRtmpServer(const Settings& settings, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_listener(QStringLiteral("media"),
                 GuardedTcpServer::Limits{settings.maxConnections, settings.maxConnectionsPerAddress}),
      m_media(settings.media) {
  // Commands are small; anything bigger than this is not a meeting's traffic.
  if (m_settings.connection.rtmp.maxMessageSize > (1u << 20)) m_settings.connection.rtmp.maxMessageSize = 1u << 20;
  // An admitted connection holds a few whole messages' worth at most.
  const size_t admittedInput = size_t(4) * m_settings.connection.rtmp.maxMessageSize;
  if (m_settings.connection.rtmp.maxBufferedInput > admittedInput) m_settings.connection.rtmp.maxBufferedInput = admittedInput;
  connect(&m_listener, &QTcpServer::newConnection, this, &MeetingRtmpServer::OnNewConnection);
  connect(&m_housekeeping, &QTimer::timeout, this, &MeetingRtmpServer::CheckSilence);
  connect(&m_loadProbe, &QTimer::timeout, this, &MeetingRtmpServer::ProbeLoad);
}

MeetingRtmpServer::~MeetingRtmpServer() {
  m_listener.close();
  m_housekeeping.stop();
  // Closing connections must not call back into rooms being torn down.
  for (auto& [id, peer] : m_connections) peer.connection->disconnect();
  m_connections.clear();
  m_rooms.clear();
}

bool MeetingRtmpServer::Start(const QHostAddress& address, quint16 port, const QString& databasePath, QString* error) {
  if (!m_store.Open(databasePath, error)) return false;
  if (!m_listener.listen(address, port)) {
    if (error) *error = m_listener.errorString();
    return false;
  }
  const auto period = std::max<std::chrono::milliseconds>(m_settings.silenceTimeout / 4, std::chrono::milliseconds(50));
  m_checkPeriod = std::min<std::chrono::milliseconds>(period, std::chrono::milliseconds(1000));
  m_lastCheck = Clock::now();
  m_housekeeping.start(m_checkPeriod);
  m_lastProbe = m_lastCheck;
  m_loadProbe.start(kProbePeriod);
  return true;
}

void MeetingRtmpServer::Stop() {
  m_listener.close();
  m_housekeeping.stop();
  m_loadProbe.stop();
  std::vector<RtmpServerConnection*> open;
  for (auto& [id, peer] : m_connections) open.push_back(peer.connection.get());
  for (auto* connection : open) connection->Drop("the server is stopping");
}

std::string MeetingRtmpServer::RoomIdOf(const std::string& meetingId) {
  if (meetingId.empty() || !std::all_of(meetingId.begin(), meetingId.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return meetingId;
  const size_t first = meetingId.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : meetingId.substr(first);
}

MeetingStanding MeetingRtmpServer::StandingOf(const StandingQuestion& question) {
  if (question.meetingId != 0) {
    const MeetingRoom* room = Room(std::to_string(question.meetingId));
    return room ? room->StandingOf(question) : MeetingStanding{};
  }
  // A participant id names one participant across the server.
  for (const auto& [id, peer] : m_connections)
    if (peer.room && peer.userId == question.participantId) return peer.room->StandingOf(question);
  return {};
}

MeetingRoom* MeetingRtmpServer::Room(const std::string& meetingId) {
  auto it = m_rooms.find(meetingId);
  return it == m_rooms.end() ? nullptr : it->second.get();
}

MeetingRoom& MeetingRtmpServer::RoomFor(const std::string& meetingId) {
  auto& room = m_rooms[meetingId];
  if (!room) {
    room = std::make_unique<MeetingRoom>(meetingId, m_settings.room, m_store);
    room->SetIdAllocator([this] { return m_nextUserId++; });
  }
  return *room;
}

void MeetingRtmpServer::OnNewConnection() {
  while (QTcpSocket* raw = m_listener.nextPendingConnection()) {
    std::unique_ptr<QTcpSocket> socket(raw);
    DropOldestUnadmitted();
    RtmpServerConnection::Limits limits = m_settings.connection;
    limits.rtmp = m_settings.unadmitted;
    auto connection = std::make_unique<RtmpServerConnection>(std::move(socket), limits, *this, m_outputTurn);
    Peer& peer = m_connections[connection->Id()];
    peer.connection = std::move(connection);
    peer.lastSeen = Clock::now();
    peer.opened = peer.lastSeen;
    peer.tokens = m_settings.commandBurst;
    peer.tokensAt = peer.lastSeen;
  }
}

void MeetingRtmpServer::DropOldestUnadmitted() {
  // Ids grow with age: the lowest is the oldest.
  size_t unadmitted = 0;
  RtmpServerConnection* oldest = nullptr;
  for (auto& [id, peer] : m_connections) {
    if (peer.room) continue;
    if (!oldest || id < oldest->Id()) oldest = peer.connection.get();
    ++unadmitted;
  }
  if (oldest && unadmitted >= m_settings.maxUnadmitted) oldest->Drop("too many connections waiting to join");
}

void MeetingRtmpServer::DropOldestJoinOf(const QString& address) {
  if (m_settings.maxJoiningPerAddress == 0) return;
  size_t joining = 0;
  RtmpServerConnection* oldest = nullptr;
  for (auto& [id, peer] : m_connections) {
    if (!peer.room || peer.room->IsAdmitted(peer.userId) || peer.connection->PeerAddress() != address) continue;
    if (!oldest || id < oldest->Id()) oldest = peer.connection.get();
    ++joining;
  }
  if (oldest && joining >= m_settings.maxJoiningPerAddress) oldest->Drop("too many joins under way from its address");
}

bool MeetingRtmpServer::TakeToken(Peer& peer) {
  const auto now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - peer.tokensAt).count();
  peer.tokensAt = now;
  peer.tokens = std::min(m_settings.commandBurst, peer.tokens + seconds * m_settings.commandRate);
  if (peer.tokens < 1) return false;
  peer.tokens -= 1;
  return true;
}

void MeetingRtmpServer::OnRtmpCommand(RtmpServerConnection& connection, const RtmpCommand& command) {
  auto it = m_connections.find(connection.Id());
  if (it == m_connections.end()) return;
  Peer& peer = it->second;
  peer.lastSeen = Clock::now();
  if (!peer.room) {
    if (command.name == "connect")
      OnConnect(peer, command);
    else
      connection.Drop("command before connect");
    return;
  }
  if (command.name == "connect") {
    connection.Drop("second connect");
    return;
  }
  // Past its budget a flooding client loses commands, not the others' service.
  if (command.name != "ServerFunc_Heart" && !TakeToken(peer)) return;
  if (m_settings.extraCommand && m_settings.extraCommand(CallerOf(peer), command)) return;
  if (peer.room->HandleCommand(peer.userId, command)) return;
  OnStreamCommand(peer, command);
}

void MeetingRtmpServer::OnConnect(Peer& peer, const RtmpCommand& command) {
  RtmpServerConnection& connection = *peer.connection;
  const std::string meetingId = RoomIdOf(MeetingIdOf(command));
  auto refuse = [&](int application, const std::string& description) {
    // Once per cause and address: a refused client cannot flood the log.
    const QString address = connection.PeerAddress();
    if (m_refusalLog.Allow(QString::number(application) + u'|' + address))
      qCDebug(lcRtmpRefusal, "meetingd: connect to meeting %s from %s refused (%d): %s", meetingId.c_str(),
              qPrintable(address), application, description.c_str());
    AMFVariant info = MakeRtmpStatus("error", "NetConnection.Connect.Rejected", description);
    info["application"] = application;
    connection.AnswerConnect(command.transactionId, false, info);
    connection.Drop("refused: " + description);
  };
  if (!IsValidMeetingId(meetingId) || (m_settings.knownMeeting && !m_settings.knownMeeting(meetingId))) {
    refuse(0, "no such meeting");
    return;
  }
  if (const int code = m_settings.joinRefusal ? m_settings.joinRefusal(meetingId) : 0; code != 0) {
    refuse(code, code == 10 ? "the meeting is locked" : "the meeting has ended");
    return;
  }
  if (Overloaded()) {
    refuse(kRefusedBusy, "the server is busy");
    return;
  }
  MeetingRoom& room = RoomFor(meetingId);
  if (const int code = room.RefusalCode(); code != 0) {
    refuse(code, code == 10 ? "the meeting room is locked" : "the meeting is full");
    return;
  }
  DropOldestJoinOf(connection.PeerAddress());
  peer.room = &room;
  peer.userId = m_nextUserId++;
  peer.connected = Clock::now();
  connection.SetLimits(m_settings.connection.rtmp);
  const AMFVariant& connectInfo = command.arguments.empty() ? AMFVariant::Null() : command.arguments[0];
  // The web session the client's web-service calls run in links this
  // connection to the chair password the web service checked.
  std::string webSession = connectInfo["session"].AsString();
  if (webSession.size() > kMaxWebSession) webSession.clear();
  room.AddConnection(connection, peer.userId, connectInfo["meetingParam"], webSession);
  if (!webSession.empty()) {
    peer.webSession = webSession;
    ++m_linkedSessions[webSession];
  }
  AMFVariant info = MakeRtmpStatus("status", "NetConnection.Connect.Success", "Connection succeeded.");
  info["objectEncoding"] = 0.0;
  connection.AnswerConnect(command.transactionId, true, info);
}

void MeetingRtmpServer::OnStreamCommand(Peer& peer, const RtmpCommand& command) {
  RtmpServerConnection& connection = *peer.connection;
  if (command.name == "createStream") {
    if (peer.streamIds.size() >= 64) {
      connection.Drop("too many streams");
      return;
    }
    uint32_t id = 1;
    while (peer.streamIds.count(id) != 0) ++id;
    peer.streamIds.insert(id);
    RtmpCommand reply;
    reply.name = "_result";
    reply.transactionId = command.transactionId;
    reply.arguments.push_back(double(id));
    connection.SendCommand(reply);
    return;
  }
  if (command.name == "deleteStream" && !command.arguments.empty()) {
    const double id = command.arguments[0].AsDouble();
    if (id >= 1 && id <= 0xFFFFFFFF) peer.streamIds.erase(uint32_t(id));
  }
  if (m_media.HandleCommand(CallerOf(peer), command)) return;
  if (command.transactionId > 0) {
    RtmpCommand reply;
    reply.name = "_error";
    reply.transactionId = command.transactionId;
    reply.arguments.push_back(MakeRtmpStatus("error", "NetConnection.Call.Failed", "Method not found."));
    connection.SendCommand(reply);
  }
}

MediaRelay::Caller MeetingRtmpServer::CallerOf(Peer& peer) {
  MediaRelay::Caller caller;
  caller.connection = peer.connection.get();
  caller.meetingId = peer.room->MeetingId();
  caller.userId = peer.userId;
  caller.admitted = peer.room->IsAdmitted(peer.userId);
  return caller;
}

void MeetingRtmpServer::OnRtmpMedia(RtmpServerConnection& connection, const RtmpMessage& message) {
  auto it = m_connections.find(connection.Id());
  if (it == m_connections.end()) return;
  it->second.lastSeen = Clock::now();
  if (it->second.room) m_media.HandleMedia(CallerOf(it->second), message);
}

void MeetingRtmpServer::OnRtmpClosed(RtmpServerConnection& connection, const std::string& reason) {
  auto it = m_connections.find(connection.Id());
  if (it == m_connections.end()) return;
  qDebug("rtmp: connection %llu closed: %s", static_cast<unsigned long long>(connection.Id()), reason.c_str());
  Peer peer = std::move(it->second);
  m_connections.erase(it);
  m_media.ConnectionClosed(connection.Id());
  if (peer.room) peer.room->RemoveConnection(peer.userId);
  if (!peer.webSession.empty()) {
    auto linked = m_linkedSessions.find(peer.webSession);
    if (linked != m_linkedSessions.end() && --linked->second == 0) m_linkedSessions.erase(linked);
  }
  // The connection is still on the call stack: delete it on a later turn.
  peer.connection.release()->deleteLater();
}

void MeetingRtmpServer::CheckSilence() {
  const auto now = Clock::now();
  // A server that was stopped, swapped out or starved of CPU looks at its
  // clients late; the time it was away is not their silence. Everybody gets
  // that time back, and the input that waited meanwhile is read before anyone
  // is judged.
  const auto away = now - m_lastCheck - m_checkPeriod;
  m_lastCheck = now;
  if (away > m_checkPeriod) {
    for (auto& [id, peer] : m_connections) {
      peer.lastSeen += away;
      peer.opened += away;
      peer.connected += away;
    }
  }
  std::vector<RtmpServerConnection*> silent;
  std::vector<RtmpServerConnection*> late;
  std::vector<RtmpServerConnection*> halfway;
  for (auto& [id, peer] : m_connections) {
    if (!peer.room && now - peer.opened > m_settings.admissionTimeout) {
      late.push_back(peer.connection.get());
      continue;
    }
    // Heartbeats and whiteboard requests do not keep a half-way join.
    if (peer.room && now - peer.connected > m_settings.presenceTimeout && !peer.room->IsAdmitted(peer.userId)) {
      halfway.push_back(peer.connection.get());
      continue;
    }
    const auto quiet = now - peer.lastSeen;
    if (quiet <= m_settings.silenceTimeout) continue;
    // Input that is still waiting may hold the heartbeat: read it first. A
    // peer that only ever trickles unfinished messages still goes in the end.
    if (quiet <= 2 * m_settings.silenceTimeout && peer.connection->HasWaitingInput()) continue;
    silent.push_back(peer.connection.get());
  }
  for (auto* connection : late) connection->Drop("no connect in time");
  for (auto* connection : halfway) connection->Drop("no presence request in time");
  for (auto* connection : silent) connection->Drop("heartbeat stopped");
  for (auto& [id, room] : m_rooms) room->ExpireBusItems();
  FreeEmptyRooms();
}

void MeetingRtmpServer::ProbeLoad() {
  const auto now = Clock::now();
  const double late = std::max(0.0, std::chrono::duration<double, std::milli>(now - m_lastProbe - kProbePeriod).count());
  m_lastProbe = now;
  // The time the loop was behind in the last second: a hiccup (a long write
  // to the database) is not an overload, a loop that keeps falling behind is.
  m_lateness.emplace_back(now, late);
  m_lateSumMs += late;
  while (!m_lateness.empty() && now - m_lateness.front().first > std::chrono::seconds(1)) {
    m_lateSumMs -= m_lateness.front().second;
    m_lateness.pop_front();
  }
  if (m_settings.overloadLag.count() > 0 && m_lateSumMs > double(m_settings.overloadLag.count())) {
    if (!m_lateSince) m_lateSince = now;
  } else {
    m_lateSince.reset();
  }
}

bool MeetingRtmpServer::Overloaded() const {
  // One slow second (a long write, a busy neighbour) is not an overload; a
  // loop that stays behind is.
  return m_lateSince && Clock::now() - *m_lateSince >= m_settings.overloadSustain;
}

void MeetingRtmpServer::FreeEmptyRooms() {
  // Here, on the housekeeping turn, no room is on the call stack. A room that
  // comes back reloads its state from the store.
  for (auto it = m_rooms.begin(); it != m_rooms.end();) {
    if (it->second->IsEmpty())
      it = m_rooms.erase(it);
    else
      ++it;
  }
}
