#pragma once

#include <QHostAddress>
#include <QObject>
#include "AddressLogLimiter.h"
#include "GuardedTcpServer.h"
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "IRtmpServerConnectionHandler.h"
#include "MediaRelay.h"
#include "MeetingRoom.h"
#include "MeetingStore.h"
#include "RtmpOutputTurn.h"
#include "RtmpServerConnection.h"

// The meeting server's RTMP application: listens (loopback unless told
// otherwise), accepts RTMP connections, routes each to its meeting by the
// connect arguments, and drops connections that fall silent or misbehave.
class MeetingRtmpServer : public QObject, public IRtmpServerConnectionHandler {
  Q_OBJECT

 public:
  struct Settings {
    // The limits of an admitted connection.
    RtmpServerConnection::Limits connection;
    // Until a connection is admitted it may hold no more than a connect
    // message and a little besides.
    RtmpLimits unadmitted{64 * 1024, 1u << 24, 8, 128 * 1024};
    // Connections not admitted yet, at most; past it the oldest goes first,
    // so their input together stays within this many times the bound above.
    size_t maxUnadmitted = 512;
    // Admission of joins: while the event loop ran late for this long within
    // the last second (summed over the probes), a connect is refused as busy
    // (application 50), so that an overload slows the joins and not the relay
    // for those already in. Zero turns it off.
    std::chrono::milliseconds overloadLag{0};
    // Joins under way (connected, presence not yet asked for) from one
    // address; a connect past it closes that address's oldest. What a
    // stranger holds is his own address's share, never the busy refusal.
    size_t maxJoiningPerAddress = 32;
    // A connect must be followed by the presence request within this long,
    // whatever else the connection sends (a real client asks within
    // milliseconds of its document list).
    std::chrono::milliseconds presenceTimeout{30000};
    MeetingRoom::Settings room;
    MediaRelay::Settings media;
    // Three missed heartbeats of 15 s.
    std::chrono::milliseconds silenceTimeout{45000};
    // Commands a connection may send per second on average, and in a burst.
    double commandRate = 200;
    double commandBurst = 400;
    size_t maxConnections = 4000;
    // Whether the meeting of a connect exists; unset, any well-formed id does.
    std::function<bool(const std::string& meetingId)> knownMeeting;
    // The catalog's word on admitting a connect to a known meeting: 0, or the
    // join error its status gives (10 locked, 12 ended); unset admits.
    std::function<int(const std::string& meetingId)> joinRefusal;
    // The overload guard acts on a sustained lag: the loop ran late by more
    // than overloadLag in every second of this long.
    std::chrono::milliseconds overloadSustain{2000};
    size_t maxConnectionsPerAddress = 1000;
    // A connection that has not been admitted to a meeting by then is closed:
    // the handshake and connect of a real client take milliseconds.
    std::chrono::milliseconds admissionTimeout{10000};
    // Commands of another part of the server (the sharing relay's tickets),
    // asked before the room's; true when it took the command.
    std::function<bool(const MediaRelay::Caller& caller, const RtmpCommand& command)> extraCommand;
  };

  explicit MeetingRtmpServer(QObject* parent = nullptr);
  MeetingRtmpServer(const Settings& settings, QObject* parent = nullptr);
  ~MeetingRtmpServer() override;

  // Opens the store (the server's SQLite file) and starts listening.
  bool Start(const QHostAddress& address, quint16 port, const QString& databasePath, QString* error = nullptr);
  // Stops listening and ends every connection (an orderly stop of meetingd).
  void Stop();
  quint16 Port() const { return m_listener.serverPort(); }
  size_t ConnectionCount() const { return m_connections.size(); }
  MeetingRoom* Room(const std::string& meetingId);
  // Who a web session is in a meeting (see MeetingRoom::StandingOf); nobody
  // while the meeting's room is not open.
  MeetingStanding StandingOf(const StandingQuestion& question);
  // A meeting id as a room is named by it: a number names one room however
  // it is written ("01001" is 1001); any other id stays as it is.
  static std::string RoomIdOf(const std::string& meetingId);
  // Whether a connection names this web session (its meeting is in progress).
  bool IsSessionLinked(const std::string& session) const { return m_linkedSessions.count(session) != 0; }
  // The connect refusal of the overload guard: the server is busy, which is
  // not a full room (3); a client tries again later.
  static constexpr int kRefusedBusy = 50;
  const MediaRelay& Media() const { return m_media; }

 private:
  struct Peer {
    std::unique_ptr<RtmpServerConnection> connection;
    MeetingRoom* room = nullptr;
    uint32_t userId = 0;
    std::chrono::steady_clock::time_point lastSeen;
    std::chrono::steady_clock::time_point opened;
    // When its connect was accepted.
    std::chrono::steady_clock::time_point connected;
    double tokens = 0;
    std::chrono::steady_clock::time_point tokensAt;
    // Stream ids in use; deleteStream gives one back, so a long session of
    // watches never runs out.
    std::set<uint32_t> streamIds;
    // The web session the connect named; empty for none.
    std::string webSession;
  };

  void OnNewConnection();
  void OnRtmpCommand(RtmpServerConnection& connection, const RtmpCommand& command) override;
  void OnRtmpMedia(RtmpServerConnection& connection, const RtmpMessage& message) override;
  void OnRtmpClosed(RtmpServerConnection& connection, const std::string& reason) override;
  void OnConnect(Peer& peer, const RtmpCommand& command);
  void OnStreamCommand(Peer& peer, const RtmpCommand& command);
  bool TakeToken(Peer& peer);
  void DropOldestUnadmitted();
  void DropOldestJoinOf(const QString& address);
  void CheckSilence();
  void FreeEmptyRooms();
  void ProbeLoad();
  bool Overloaded() const;
  MeetingRoom& RoomFor(const std::string& meetingId);
  MediaRelay::Caller CallerOf(Peer& peer);

  Settings m_settings;
  GuardedTcpServer m_listener;
  MeetingStore m_store;
  QTimer m_housekeeping;
  // Before the connections: they hand it their output until they go.
  RtmpOutputTurn m_outputTurn;
  // Found on every message: hashed, not a tree walk through every peer.
  std::unordered_map<uint64_t, Peer> m_connections;
  std::map<std::string, std::unique_ptr<MeetingRoom>> m_rooms;
  AddressLogLimiter m_refusalLog{std::chrono::minutes(10)};
  // Web session -> how many connections name it.
  std::unordered_map<std::string, int> m_linkedSessions;
  MediaRelay m_media;
  uint32_t m_nextUserId = 1;
  std::chrono::milliseconds m_checkPeriod{1000};
  std::chrono::steady_clock::time_point m_lastCheck;
  // How late the loop runs: a timer's lateness, smoothed.
  QTimer m_loadProbe;
  std::chrono::steady_clock::time_point m_lastProbe;
  // (when, how late in ms) of the probes of the last second.
  std::deque<std::pair<std::chrono::steady_clock::time_point, double>> m_lateness;
  double m_lateSumMs = 0;
  // Since when every probe found the loop late past the bound; unset while it keeps up.
  std::optional<std::chrono::steady_clock::time_point> m_lateSince;
};
