/*
 * Relays live streams between connections: stream commands create and end entries in m_streams,
 * and each publisher's media is cached in its entry and copied to the entry's players. An entry is
 * kept while it has a publisher or a player. Media passes from HandleMedia, which updates the
 * caches, to Forward, which picks the players, and then to SendToPlayer. A send can remove players
 * and whole entries, so the sending loops work from copied keys and look them up again. Entries
 * hold plain pointers to connections, so ConnectionClosed has to be called before a connection
 * object is destroyed.
 */
#include "MediaRelay.h"

#include <QDebug>

#include <algorithm>

#include "AMFVariant.h"
#include "RtmpServerConnection.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr size_t kMaxStreamName = 256;
// Codec numbers as they stand in the first byte of an FLV tag body: video in the low four bits,
// audio in the high four.
constexpr uint8_t kFlvVideoAvc = 7;
constexpr uint8_t kFlvAudioAac = 10;

// Stream names as publish and play give them: "name?query" loses the query.
std::string StreamNameOf(const RtmpCommand& command) {
  // A command without arguments gives an empty name, which IsUsableName turns down.
  std::string name = command.arguments.empty() ? std::string() : command.arguments[0].AsString();
  const size_t query = name.find('?');
  if (query != std::string::npos) name.resize(query);
  return name;
}

bool IsUsableName(const std::string& name) {
  if (name.empty() || name.size() > kMaxStreamName) return false;
  // Where char is signed, bytes from 0x80 up are negative and fail the first comparison, so names
  // with non-ASCII characters are refused there.
  return std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c != 0x7F; });
}

bool IsDigits(const std::string& text) {
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The fixed part of an FLV tag body: one byte, and for H.264 the packet type
// and composition time, for AAC the packet type. Shorter tags are dropped.
bool IsWholeTagHeader(uint8_t type, const std::string& body) {
  if (body.size() < 2) return false;
  // A first byte of 0x17 has codec 7 and needs five bytes: itself, the packet type and three of
  // composition time. With 0x12 the codec is 2 and two bytes are enough.
  if (type == RTMP_VIDEO) return (uint8_t(body[0]) & 0x0F) != kFlvVideoAvc || body.size() >= 5;
  return true;
}

// The high four bits are the frame type: 0x17 gives 1, a keyframe, and 0x27 gives 2, a frame that
// depends on earlier ones.
bool IsVideoKeyframe(const std::string& body) { return !body.empty() && (uint8_t(body[0]) >> 4) == 1; }

bool IsVideoSequenceHeader(const std::string& body) {
  // Packet type 0 carries the decoder configuration; coded pictures have type 1.
  return body.size() >= 2 && (uint8_t(body[0]) & 0x0F) == kFlvVideoAvc && body[1] == 0;
}

bool IsAudioSequenceHeader(const std::string& body) {
  // Audio keeps its codec in the high bits, so 0xAF gives 10; a second byte of 0 marks the
  // configuration and 1 a raw AAC frame.
  return body.size() >= 2 && (uint8_t(body[0]) >> 4) == kFlvAudioAac && body[1] == 0;
}

AMFVariant Status(const char* level, const char* code, const std::string& description,
                  const std::string& details = {}) {
  AMFVariant info = MakeRtmpStatus(level, code, description);
  if (!details.empty()) info["details"] = details;
  return info;
}

RtmpMessage DataMessage(uint32_t streamId, uint32_t timestamp, std::string payload) {
  RtmpMessage message;
  message.type = RTMP_DATA_AMF0;
  message.streamId = streamId;
  message.timestamp = timestamp;
  message.chunkStreamId = RTMP_CSID_DATA;
  message.payload = std::move(payload);
  return message;
}

void SendResult(RtmpServerConnection& connection, double transactionId) {
  // Transaction 0 means that the sender expects no answer.
  if (transactionId <= 0) return;
  RtmpCommand reply;
  reply.name = "_result";
  reply.transactionId = transactionId;
  reply.arguments.push_back(AMFVariant());
  connection.SendCommand(reply);
}
}  // namespace

// User 7 owns "liveA7" and names such as "liveV7-0". The dash belongs to the compared prefix, so
// "liveV70-1" does not pass for user 7, and the size check requires something after it.
bool MediaRelay::IsOwnStreamName(const std::string& name, uint32_t userId) {
  const std::string id = std::to_string(userId);
  if (name == "liveA" + id) return true;
  const std::string video = "liveV" + id + "-";
  return name.size() > video.size() && name.compare(0, video.size(), video) == 0 &&
         IsDigits(name.substr(video.size()));
}

// A refused publish or play still returns true: the refusal has gone to the peer as a status, and
// the command counts as handled.
bool MediaRelay::HandleCommand(const Caller& caller, const RtmpCommand& command) {
  RtmpServerConnection& connection = *caller.connection;
  const std::string& name = command.name;
  if (name == "publish") {
    OnPublish(caller, command);
  } else if (name == "play") {
    OnPlay(caller, command);
  } else if (name == "releaseStream" || name == "FCUnpublish" || name == "getStreamLength" ||
             name == "FCSubscribe") {
    // These get only a bare result. FCUnpublish does not end the publish; deleteStream,
    // closeStream or a new play on the same stream id does.
    SendResult(connection, command.transactionId);
  } else if (name == "FCPublish") {
    // ffmpeg announces its publish this way and waits for nothing, but some
    // encoders expect the echo.
    SendResult(connection, command.transactionId);
    RtmpCommand echo;
    echo.name = "onFCPublish";
    // The name has not been checked at this point, so the echo is cut to 256 bytes.
    echo.arguments.push_back(Status("status", "NetStream.Publish.Start", StreamNameOf(command).substr(0, 256)));
    connection.SendCommand(echo);
  } else if (name == "deleteStream") {
    const double id = command.arguments.empty() ? 0 : command.arguments[0].AsDouble();
    // The range is checked while the id is still a double, because converting a value outside
    // uint32_t is undefined; NaN fails the comparisons too.
    if (id >= 1 && id <= 0xFFFFFFFF) EndStreamsOf(connection.Id(), uint32_t(id), false);
  } else if (name == "closeStream") {
    // closeStream means the stream it was sent on, while deleteStream names its stream in an
    // argument.
    EndStreamsOf(connection.Id(), command.messageStreamId, false);
  } else if (name == "receiveAudio" || name == "receiveVideo" || name == "pause") {
    // Accepted and ignored: a player that stops reading loses frames anyway.
  } else {
    return false;
  }
  return true;
}

// Takes over the entry if players already wait there, otherwise creates one. All refusals come
// before the publisher is set, so a refused publish leaves an existing entry as it was.
void MediaRelay::OnPublish(const Caller& caller, const RtmpCommand& command) {
  RtmpServerConnection& connection = *caller.connection;
  const uint32_t streamId = command.messageStreamId;
  const std::string name = StreamNameOf(command);
  auto refuse = [&](const char* why) {
    qDebug("rtmp media: publish of \"%s\" by %u refused: %s", name.substr(0, 64).c_str(), caller.userId, why);
    connection.SendStatus(streamId, Status("error", "NetStream.Publish.BadName", why, name.substr(0, 256)));
  };
  if (streamId == 0 || !IsUsableName(name)) return refuse("no such stream");
  // An admitted participant is held to its own names even with openMedia on; that setting only
  // decides whether callers who are not admitted may publish.
  if (caller.admitted ? !IsOwnStreamName(name, caller.userId) : !m_settings.openMedia)
    return refuse("not your stream");
  // Media messages carry only a stream id, so FindPublished needs each id of a connection to
  // publish at most one name.
  if (FindPublished(connection.Id(), streamId)) return refuse("this stream already publishes");
  const StreamKey key{caller.meetingId, name};
  auto it = m_streams.find(key);
  if (it == m_streams.end()) {
    // Entries where players wait without a publisher count as well. Publishing into such an entry
    // adds none, so the limit is not checked then.
    if (StreamsOfMeeting(caller.meetingId) >= m_settings.maxStreamsPerMeeting) return refuse("too many streams");
    it = m_streams.emplace(key, Stream{}).first;
    // The entry repeats its key so that methods given only a Stream can rebuild it for later
    // lookups.
    it->second.meetingId = caller.meetingId;
    it->second.name = name;
  } else if (it->second.publisher) {
    return refuse("already publishing");
  }
  Stream& stream = it->second;
  stream.publisher = &connection;
  stream.publisherStreamId = streamId;
  stream.secondStart = Clock::now();
  SendStreamEvent(connection, RTMP_UC_STREAM_BEGIN, streamId);
  connection.SendStatus(streamId, Status("status", "NetStream.Publish.Start", name + " is now published.", name));
  // Players that waited start now.
  std::vector<std::pair<uint64_t, uint32_t>> waiting;
  // The keys are copied first because StartPlayer sends, and a send can erase players from the map
  // being walked.
  for (const auto& [playerKey, player] : stream.players) waiting.push_back(playerKey);
  for (const auto& playerKey : waiting) {
    auto s = m_streams.find(key);
    if (s == m_streams.end()) return;
    auto p = s->second.players.find(playerKey);
    if (p != s->second.players.end()) StartPlayer(s->second, p->second);
  }
}

// Replacing also ends a publish on the same stream id. It happens after the name and admission
// checks, so a play refused by those leaves the old stream running, while one refused for too many
// streams has already ended it.
void MediaRelay::OnPlay(const Caller& caller, const RtmpCommand& command) {
  RtmpServerConnection& connection = *caller.connection;
  const uint32_t streamId = command.messageStreamId;
  const std::string name = StreamNameOf(command);
  auto refuse = [&](const char* code, const char* why) {
    qDebug("rtmp media: play of \"%s\" by %u refused: %s", name.substr(0, 64).c_str(), caller.userId, why);
    connection.SendStatus(streamId, Status("error", code, why, name.substr(0, 256)));
  };
  if (streamId == 0 || !IsUsableName(name)) return refuse("NetStream.Play.StreamNotFound", "no such stream");
  // Unlike publishing, playing is not tied to the caller's own names: an admitted participant may
  // play any stream name of its meeting.
  if (!caller.admitted && !m_settings.openMedia) return refuse("NetStream.Play.Failed", "not in the meeting");
  // One stream id plays one stream: a new play replaces the old one.
  EndStreamsOf(connection.Id(), streamId, false);
  // The meeting comes from the caller, not from the command, so a name cannot reach into another
  // meeting.
  const StreamKey key{caller.meetingId, name};
  auto it = m_streams.find(key);
  if (it == m_streams.end()) {
    if (StreamsOfMeeting(caller.meetingId) >= m_settings.maxStreamsPerMeeting)
      return refuse("NetStream.Play.Failed", "too many streams");
    it = m_streams.emplace(key, Stream{}).first;
    it->second.meetingId = caller.meetingId;
    it->second.name = name;
  }
  // Keyed by connection and stream id, so one connection can play several streams at once, each on
  // its own id.
  Player& player = it->second.players[{connection.Id(), streamId}];
  player.connection = &connection;
  player.streamId = streamId;
  // Without a publisher the player waits; it hears Play.Start once the stream comes.
  if (it->second.publisher) StartPlayer(it->second, player);
}

// Brings one player from waiting to playing: first the statuses, then the cached start of the
// stream. It is called from OnPlay when a publisher is there, and from OnPublish for the players
// that waited.
void MediaRelay::StartPlayer(Stream& stream, Player& player) {
  const StreamKey key{stream.meetingId, stream.name};
  const uint64_t connectionId = player.connection->Id();
  const uint32_t streamId = player.streamId;
  RtmpServerConnection& connection = *player.connection;
  player.started = true;
  player.waitingForKeyframe = true;
  SendStreamEvent(connection, RTMP_UC_STREAM_BEGIN, streamId);
  connection.SendStatus(streamId, Status("status", "NetStream.Play.Reset", "Playing and resetting " + stream.name + ".",
                                         stream.name));
  connection.SendStatus(streamId, Status("status", "NetStream.Play.Start", "Started playing " + stream.name + ".",
                                         stream.name));
  // Tells Flash-style players that they may read the audio and the video samples.
  std::string access;
  AMFVariant::EncodeAMF0Sequence({AMFVariant("|RtmpSampleAccess"), AMFVariant(true), AMFVariant(true)}, access);
  connection.SendMessage(DataMessage(streamId, 0, std::move(access)));
  // The late player's start: metadata, sequence headers, then the picture group.
  std::vector<RtmpMessage> start;
  if (!stream.metadata.empty()) start.push_back(DataMessage(streamId, 0, stream.metadata));
  if (!stream.videoHeader.empty())
    start.push_back(MakeRtmpMediaMessage(RTMP_VIDEO, streamId, stream.videoHeaderTime, stream.videoHeader));
  if (!stream.audioHeader.empty())
    start.push_back(MakeRtmpMediaMessage(RTMP_AUDIO, streamId, stream.audioHeaderTime, stream.audioHeader));
  for (const RtmpMessage& message : stream.pictureGroup) {
    // Only the stream id becomes the player's own; the timestamps stay the publisher's, so the
    // live frames that follow continue the same timeline.
    RtmpMessage copy = message;
    copy.streamId = streamId;
    start.push_back(std::move(copy));
  }
  // The cached group begins with a keyframe, so the next live frame continues it. Without a group,
  // Forward holds video back until a keyframe comes.
  if (!stream.pictureGroup.empty()) player.waitingForKeyframe = false;
  // The list holds its own copies, because a send in this loop may erase the entry together with
  // its caches.
  for (const RtmpMessage& message : start) SendToPlayer(connectionId, streamId, key, message);
}

// Measures the stream's rate, then treats the message as metadata, sequence header or frame. The
// caches are updated before Forward is called.
void MediaRelay::HandleMedia(const Caller& caller, const RtmpMessage& message) {
  Stream* stream = FindPublished(caller.connection->Id(), message.streamId);
  if (!stream) return;  // media on a stream that does not publish: ignored
  const auto now = Clock::now();
  // Counted before any check, so messages dropped below also add to the rate.
  stream->bytesThisSecond += message.payload.size();
  if (now - stream->secondStart >= std::chrono::seconds(1)) {
    stream->bytesPerSecond = stream->bytesThisSecond;
    stream->bytesThisSecond = 0;
    stream->secondStart = now;
  }
  if (message.type == RTMP_DATA_AMF0) {
    std::vector<AMFVariant> values;
    if (message.payload.size() > m_settings.maxMetadataBytes ||
        !AMFVariant::DecodeAMF0Sequence(message.payload, values) || values.empty())
      return;
    size_t first = 0;
    // Encoders wrap metadata as "@setDataFrame", "onMetaData", object. Then first is 1 and at
    // least three values are needed; without the wrapper two are enough. Players get just
    // "onMetaData" and the object.
    if (values[0].AsString() == "@setDataFrame") first = 1;
    if (values.size() < first + 2 || values[first].AsString() != "onMetaData") return;
    std::string payload;
    AMFVariant::EncodeAMF0Sequence({AMFVariant("onMetaData"), values[first + 1]}, payload);
    stream->metadata = payload;
    Forward(*stream, DataMessage(message.streamId, message.timestamp, std::move(payload)), false, true);
    return;
  }
  if (message.type != RTMP_AUDIO && message.type != RTMP_VIDEO) return;
  if (!IsWholeTagHeader(message.type, message.payload)) return;
  const bool video = message.type == RTMP_VIDEO;
  const bool header = video ? IsVideoSequenceHeader(message.payload) : IsAudioSequenceHeader(message.payload);
  // Headers are handled before the keyframe test because an AVC sequence header usually has the
  // keyframe type as well (0x17, 0x00). Taken for a keyframe, it would empty the picture group.
  if (header) {
    (video ? stream->videoHeader : stream->audioHeader) = message.payload;
    (video ? stream->videoHeaderTime : stream->audioHeaderTime) = message.timestamp;
    Forward(*stream, message, false, true);
    return;
  }
  const bool keyframe = video && IsVideoKeyframe(message.payload);
  if (keyframe) {
    stream->pictureGroup.clear();
    stream->pictureGroupBytes = 0;
    stream->pictureGroupOverflow = false;
  }
  // A late player gets the picture group from its keyframe; past the bound
  // the group is given up until the next keyframe.
  if (!stream->pictureGroupOverflow && (keyframe || !stream->pictureGroup.empty())) {
    // The keyframe counts too: one that is larger than maxCachedBytes by itself leaves the group
    // empty until a later keyframe fits.
    if (stream->pictureGroupBytes + message.payload.size() > m_settings.maxCachedBytes) {
      stream->pictureGroup.clear();
      stream->pictureGroupBytes = 0;
      stream->pictureGroupOverflow = true;
    } else {
      // Audio joins the group once a keyframe has opened it, which keeps both in arrival order. A
      // stream with audio alone never opens a group and caches only its header.
      stream->pictureGroup.push_back(message);
      stream->pictureGroupBytes += message.payload.size();
    }
  }
  // The stream is not touched after this, since a send inside Forward can lead to its entry being
  // erased.
  Forward(*stream, message, keyframe, false);
}

// Returns copies, so the result stays valid when streams end later. A picture group is empty
// before the first keyframe and after an overflow.
std::vector<MediaRelay::PublishedStream> MediaRelay::PublishedStreams(const std::string& meetingId) const {
  std::vector<PublishedStream> published;
  for (const auto& [key, stream] : m_streams) {
    if (key.first != meetingId || !stream.publisher) continue;
    published.push_back({stream.name, stream.videoHeader, stream.audioHeader, stream.pictureGroup});
  }
  return published;
}

void MediaRelay::Forward(Stream& stream, const RtmpMessage& message, bool keyframe, bool header) {
  // The tap comes before the choice of players, so it also gets messages when nobody plays or when
  // players skip them. It sees the publisher's stream id.
  if (m_settings.mediaTap) m_settings.mediaTap(stream.meetingId, stream.name, message);
  const StreamKey key{stream.meetingId, stream.name};
  // With a lag of 1000 ms, a stream of 500000 bytes per second allows 500000 bytes of waiting
  // output, while one of 100000 gets the minimum of 262144. Until the first second has been
  // measured the rate is 0 and the minimum applies.
  const uint64_t lagBytes =
      std::max<uint64_t>(kMinLagBytes, stream.bytesPerSecond * uint64_t(m_settings.maxPlayerLag.count()) / 1000);
  // Players are chosen first and sent to afterwards, because a send can change the map this loop
  // walks.
  std::vector<std::pair<uint64_t, uint32_t>> targets;
  for (auto& [playerKey, player] : stream.players) {
    if (!player.started) continue;
    // Sequence headers go even to a player that lags or waits, as it could not decode the next
    // keyframe without them.
    if (message.type == RTMP_VIDEO && !header) {
      // Video only from a keyframe on, and not to a player that lags: it
      // catches up at the next keyframe. Audio keeps flowing.
      const bool lagging = uint64_t(std::max<qint64>(0, player.connection->PendingOutput())) > lagBytes;
      if (lagging) {
        // This comes before the keyframe test, so a player that still lags when a keyframe arrives
        // skips that one too and waits for another.
        player.waitingForKeyframe = true;
        continue;
      }
      if (player.waitingForKeyframe && !keyframe) continue;
      player.waitingForKeyframe = false;
    }
    targets.push_back(playerKey);
  }
  for (const auto& [connectionId, streamId] : targets) {
    RtmpMessage copy = message;
    copy.streamId = streamId;
    SendToPlayer(connectionId, streamId, key, copy);
  }
}

void MediaRelay::SendToPlayer(uint64_t connectionId, uint32_t streamId, const StreamKey& key,
                              const RtmpMessage& message) {
  // A send may drop a slow peer, which takes it out of the tables: look again each time.
  auto s = m_streams.find(key);
  if (s == m_streams.end()) return;
  auto p = s->second.players.find({connectionId, streamId});
  if (p == s->second.players.end()) return;
  p->second.connection->SendMessage(message);
}

// Ends the publish but keeps the entry and its players, who wait for the next publisher. Erasing
// an entry left empty is up to the caller, through DropIfIdle.
void MediaRelay::EndPublish(Stream& stream) {
  const StreamKey key{stream.meetingId, stream.name};
  // Cleared before any send: if a send leads back into EndStreamsOf, this publish is no longer
  // found and is not ended twice.
  stream.publisher = nullptr;
  stream.publisherStreamId = 0;
  // The caches go with their publisher; otherwise the next one's players would be started with the
  // old stream's headers and pictures.
  stream.metadata.clear();
  stream.videoHeader.clear();
  stream.audioHeader.clear();
  stream.pictureGroup.clear();
  stream.pictureGroupBytes = 0;
  stream.bytesPerSecond = stream.bytesThisSecond = 0;
  std::vector<std::pair<uint64_t, uint32_t>> players;
  for (auto& [playerKey, player] : stream.players) {
    // A player that was not started has heard no Play.Start, so it gets no unpublish notice
    // either.
    if (!player.started) continue;
    player.started = false;  // waits for the next publish
    players.push_back(playerKey);
  }
  for (const auto& [connectionId, streamId] : players) {
    auto s = m_streams.find(key);
    if (s == m_streams.end()) break;
    auto p = s->second.players.find({connectionId, streamId});
    if (p == s->second.players.end()) continue;
    RtmpServerConnection& connection = *p->second.connection;
    connection.SendStatus(streamId, Status("status", "NetStream.Play.UnpublishNotify",
                                           key.second + " is now unpublished.", key.second));
    // The send may have dropped the player.
    if (m_streams.count(key) && m_streams[key].players.count({connectionId, streamId}))
      SendStreamEvent(connection, RTMP_UC_STREAM_EOF, streamId);
  }
}

// Works in two passes. The first removes the connection's plays without sending anything and notes
// the entries concerned; the second ends its publishes, which does send. A closing connection that
// plays its own stream is therefore out of the player list before the notices go out. With all
// set, streamId is ignored.
void MediaRelay::EndStreamsOf(uint64_t connectionId, uint32_t streamId, bool all) {
  std::vector<StreamKey> touched;
  for (auto& [key, stream] : m_streams) {
    bool changed = false;
    for (auto p = stream.players.begin(); p != stream.players.end();) {
      if (p->first.first == connectionId && (all || p->first.second == streamId)) {
        p = stream.players.erase(p);
        changed = true;
      } else {
        ++p;
      }
    }
    if (stream.publisher && stream.publisher->Id() == connectionId && (all || stream.publisherStreamId == streamId))
      changed = true;
    // Keys are kept instead of iterators, as the sends of the second pass may erase entries noted
    // here.
    if (changed) touched.push_back(key);
  }
  for (const StreamKey& key : touched) {
    auto it = m_streams.find(key);
    if (it == m_streams.end()) continue;
    Stream& stream = it->second;
    // Tested again because a send for an earlier key may already have ended this publish.
    if (stream.publisher && stream.publisher->Id() == connectionId && (all || stream.publisherStreamId == streamId)) {
      // Both values are saved because EndPublish clears them in the entry.
      RtmpServerConnection* publisher = stream.publisher;
      const uint32_t publisherStreamId = stream.publisherStreamId;
      EndPublish(stream);
      // With all set the connection is closing, so only the players are told.
      if (!all) {
        publisher->SendStatus(publisherStreamId, Status("status", "NetStream.Unpublish.Success",
                                                        key.second + " is now unpublished.", key.second));
      }
    }
    DropIfIdle(key);
  }
}

void MediaRelay::ConnectionClosed(uint64_t connectionId) { EndStreamsOf(connectionId, 0, true); }

// The first match is the only one, since OnPublish refuses a second publish on the same connection
// and stream id.
MediaRelay::Stream* MediaRelay::FindPublished(uint64_t connectionId, uint32_t streamId) {
  for (auto& [key, stream] : m_streams)
    if (stream.publisher && stream.publisher->Id() == connectionId && stream.publisherStreamId == streamId)
      return &stream;
  return nullptr;
}

size_t MediaRelay::StreamsOfMeeting(const std::string& meetingId) const {
  // The map is sorted by meeting and then by name, and the empty string sorts before other names,
  // so this lands on the meeting's first entry. The count stops at the next meeting.
  auto first = m_streams.lower_bound({meetingId, std::string()});
  size_t count = 0;
  for (auto it = first; it != m_streams.end() && it->first.first == meetingId; ++it) ++count;
  return count;
}

void MediaRelay::DropIfIdle(const StreamKey& key) {
  auto it = m_streams.find(key);
  // Erasing the entry also frees its place under maxStreamsPerMeeting.
  if (it != m_streams.end() && !it->second.publisher && it->second.players.empty()) m_streams.erase(it);
}

void MediaRelay::SendStreamEvent(RtmpServerConnection& connection, uint16_t event, uint32_t streamId) {
  RtmpMessage message;
  message.type = RTMP_USER_CONTROL;
  message.chunkStreamId = RTMP_CSID_CONTROL;
  // Two bytes of event and four of stream id, both big-endian: event 1 on stream 258 gives 0, 1,
  // 0, 0, 1, 2.
  message.payload = {char(event >> 8),         char(event & 0xFF),         char(streamId >> 24),
                     char((streamId >> 16) & 0xFF), char((streamId >> 8) & 0xFF), char(streamId & 0xFF)};
  connection.SendMessage(message);
}
