#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// Message type ids of the RTMP wire format.
enum RtmpMessageType : uint8_t {
  RTMP_SET_CHUNK_SIZE = 1,
  RTMP_ABORT = 2,
  RTMP_ACKNOWLEDGEMENT = 3,
  RTMP_USER_CONTROL = 4,
  RTMP_WINDOW_ACK_SIZE = 5,
  RTMP_SET_PEER_BANDWIDTH = 6,
  RTMP_AUDIO = 8,
  RTMP_VIDEO = 9,
  RTMP_DATA_AMF3 = 15,
  RTMP_COMMAND_AMF3 = 17,
  RTMP_DATA_AMF0 = 18,
  RTMP_COMMAND_AMF0 = 20,
};

// Chunk stream ids we send on: 2 is reserved for protocol control.
enum RtmpChunkStream : uint32_t {
  RTMP_CSID_CONTROL = 2,
  RTMP_CSID_COMMAND = 3,
  RTMP_CSID_AUDIO = 4,
  RTMP_CSID_VIDEO = 6,
  RTMP_CSID_DATA = 5,
};

// User control event types.
enum RtmpUserControl : uint16_t {
  RTMP_UC_STREAM_BEGIN = 0,
  RTMP_UC_STREAM_EOF = 1,
  RTMP_UC_PING_REQUEST = 6,
  RTMP_UC_PING_RESPONSE = 7,
};

// One complete message, reassembled from its chunks.
struct RtmpMessage {
  uint8_t type = 0;
  uint32_t streamId = 0;
  uint32_t timestamp = 0;
  uint32_t chunkStreamId = RTMP_CSID_COMMAND;
  std::string payload;
};

// Bounds applied to everything a peer tells us; a peer beyond them is dropped.
struct RtmpLimits {
  uint32_t maxMessageSize = 4u << 20;
  uint32_t maxChunkSize = 1u << 24;
  uint32_t maxChunkStreams = 64;
  // Unfinished messages and unread chunk bytes together: what the peer can
  // make this end hold before a message is whole.
  size_t maxBufferedInput = SIZE_MAX;
};

// An audio or video message of a stream, on the chunk stream kept for its kind
// so that the peer's header compression state of one kind does not disturb the other.
inline RtmpMessage MakeRtmpMediaMessage(uint8_t type, uint32_t streamId, uint32_t timestamp, std::string payload) {
  RtmpMessage message;
  message.type = type;
  message.streamId = streamId;
  message.timestamp = timestamp;
  message.chunkStreamId = type == RTMP_AUDIO ? RTMP_CSID_AUDIO : RTMP_CSID_VIDEO;
  message.payload = std::move(payload);
  return message;
}
