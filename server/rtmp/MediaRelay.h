#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RtmpCommand.h"
#include "RtmpMessage.h"

class RtmpServerConnection;

// The media half of the meeting server: publishers' audio, video and metadata
// relayed to the players of the same stream in the same meeting, with the
// NetStream statuses RTMP peers (our client, ffmpeg, ffplay) expect. A player
// may come before the publisher and waits; a late player starts with the
// stream's metadata, sequence headers and current picture group. Everything
// runs on the server's Qt thread.
class MediaRelay {
 public:
  struct Settings {
    // Standard tools (not admitted to a meeting) may publish and play any
    // name of the meeting they connected to.
    bool openMedia = false;
    size_t maxCachedBytes = 4u << 20;  // picture group kept per stream
    size_t maxStreamsPerMeeting = 256;
    size_t maxMetadataBytes = 64u << 10;
    // A player this far behind (in the stream's own bytes per second, at least
    // kMinLagBytes) skips video until the next keyframe.
    std::chrono::milliseconds maxPlayerLag{1000};
    // Told of every tag passed on (headers included), with the stream's
    // meeting and name: the server recording's feed.
    std::function<void(const std::string& meetingId, const std::string& stream, const RtmpMessage& message)> mediaTap;
  };

  // A stream being published, as a player joining now would be given it.
  struct PublishedStream {
    std::string name;
    std::string videoHeader;
    std::string audioHeader;
    std::vector<RtmpMessage> pictureGroup;  // from the last keyframe on
  };

  // Who sent a stream command or media message.
  struct Caller {
    RtmpServerConnection* connection = nullptr;
    std::string meetingId;
    uint32_t userId = 0;
    bool admitted = false;
  };

  explicit MediaRelay(const Settings& settings) : m_settings(settings) {}
  MediaRelay(const MediaRelay&) = delete;
  MediaRelay& operator=(const MediaRelay&) = delete;

  // False when the command is not a stream command.
  bool HandleCommand(const Caller& caller, const RtmpCommand& command);
  void HandleMedia(const Caller& caller, const RtmpMessage& message);
  // The connection is gone: its publishes end (players are told), its plays stop.
  void ConnectionClosed(uint64_t connectionId);

  size_t StreamCount() const { return m_streams.size(); }
  std::vector<PublishedStream> PublishedStreams(const std::string& meetingId) const;
  // Whether a participant may publish this name ("liveV<id>-<n>", "liveA<id>").
  static bool IsOwnStreamName(const std::string& name, uint32_t userId);

  static constexpr size_t kMinLagBytes = 256u << 10;

 private:
  struct Player {
    RtmpServerConnection* connection = nullptr;
    uint32_t streamId = 0;
    bool started = false;
    bool waitingForKeyframe = true;
  };
  struct Stream {
    std::string meetingId;
    std::string name;
    RtmpServerConnection* publisher = nullptr;
    uint32_t publisherStreamId = 0;
    std::string metadata;     // onMetaData data message payload
    std::string videoHeader;  // AVC sequence header tag body
    std::string audioHeader;  // AAC sequence header tag body
    uint32_t videoHeaderTime = 0;
    uint32_t audioHeaderTime = 0;
    std::vector<RtmpMessage> pictureGroup;  // from the last keyframe on
    size_t pictureGroupBytes = 0;
    bool pictureGroupOverflow = false;
    // Bytes per second of the stream, over the last whole second.
    uint64_t bytesThisSecond = 0;
    uint64_t bytesPerSecond = 0;
    std::chrono::steady_clock::time_point secondStart;
    std::map<std::pair<uint64_t, uint32_t>, Player> players;  // by (connection, stream id)
  };
  using StreamKey = std::pair<std::string, std::string>;  // meeting id, stream name

  void OnPublish(const Caller& caller, const RtmpCommand& command);
  void OnPlay(const Caller& caller, const RtmpCommand& command);
  void EndStreamsOf(uint64_t connectionId, uint32_t streamId, bool all);
  void EndPublish(Stream& stream);
  void StartPlayer(Stream& stream, Player& player);
  void Forward(Stream& stream, const RtmpMessage& message, bool keyframe, bool header);
  void SendToPlayer(uint64_t connectionId, uint32_t streamId, const StreamKey& key, const RtmpMessage& message);
  Stream* FindPublished(uint64_t connectionId, uint32_t streamId);
  size_t StreamsOfMeeting(const std::string& meetingId) const;
  void DropIfIdle(const StreamKey& key);
  static void SendStreamEvent(RtmpServerConnection& connection, uint16_t event, uint32_t streamId);

  Settings m_settings;
  std::map<StreamKey, Stream> m_streams;
};
