#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "IRtmpServerConnectionHandler.h"
#include "MediaRelay.h"
#include "MeetingRoom.h"
#include "MeetingStore.h"
#include "RtmpServerConnection.h"

// The meeting server's RTMP application: listens (loopback unless told
// otherwise), accepts RTMP connections, routes each to its meeting by the
// connect arguments, and drops connections that fall silent or misbehave.
class MeetingRtmpServer : public QObject, public IRtmpServerConnectionHandler {
  Q_OBJECT

 public:
  struct Settings {
    RtmpServerConnection::Limits connection;
    MeetingRoom::Settings room;
    MediaRelay::Settings media;
    // Three missed heartbeats of 15 s.
    std::chrono::milliseconds silenceTimeout{45000};
    // Commands a connection may send per second on average, and in a burst.
    double commandRate = 200;
    double commandBurst = 400;
    size_t maxConnections = 4000;
    // Commands of another part of the server (the sharing relay's tickets),
    // asked before the room's; true when it took the command.
    std::function<bool(const MediaRelay::Caller& caller, const RtmpCommand& command)> extraCommand;
  };

  explicit MeetingRtmpServer(QObject* parent = nullptr);
  MeetingRtmpServer(const Settings& settings, QObject* parent = nullptr);
  ~MeetingRtmpServer() override;

  // Opens the store (the server's SQLite file) and starts listening.
  bool Start(const QHostAddress& address, quint16 port, const QString& databasePath, QString* error = nullptr);
  quint16 Port() const { return m_listener.serverPort(); }
  size_t ConnectionCount() const { return m_connections.size(); }
  MeetingRoom* Room(const std::string& meetingId);
  const MediaRelay& Media() const { return m_media; }

 private:
  struct Peer {
    std::unique_ptr<RtmpServerConnection> connection;
    MeetingRoom* room = nullptr;
    uint32_t userId = 0;
    std::chrono::steady_clock::time_point lastSeen;
    double tokens = 0;
    std::chrono::steady_clock::time_point tokensAt;
    // Stream ids in use; deleteStream gives one back, so a long session of
    // watches never runs out.
    std::set<uint32_t> streamIds;
  };

  void OnNewConnection();
  void OnRtmpCommand(RtmpServerConnection& connection, const RtmpCommand& command) override;
  void OnRtmpMedia(RtmpServerConnection& connection, const RtmpMessage& message) override;
  void OnRtmpClosed(RtmpServerConnection& connection, const std::string& reason) override;
  void OnConnect(Peer& peer, const RtmpCommand& command);
  void OnStreamCommand(Peer& peer, const RtmpCommand& command);
  bool TakeToken(Peer& peer);
  void CheckSilence();
  MeetingRoom& RoomFor(const std::string& meetingId);
  MediaRelay::Caller CallerOf(Peer& peer);

  Settings m_settings;
  QTcpServer m_listener;
  MeetingStore m_store;
  QTimer m_housekeeping;
  std::map<uint64_t, Peer> m_connections;
  std::map<std::string, std::unique_ptr<MeetingRoom>> m_rooms;
  MediaRelay m_media;
  uint32_t m_nextUserId = 1;
};
