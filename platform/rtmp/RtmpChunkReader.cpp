/*
 * Turns a byte stream into whole RTMP messages. Feed calls ReadChunk until no complete chunk is
 * left in the buffer; ReadChunk keeps a state per chunk stream, from which short headers inherit
 * the fields they omit and in which payload gathers up to the announced length. Finished messages
 * go to the caller's vector and through ApplyChunkControl, which may change the chunk size or drop
 * a partial message before the next chunk is read. The first error stays in m_error and makes
 * later Feed calls fail at once.
 */
#include "RtmpChunkReader.h"

namespace {
uint32_t ReadUint24(const unsigned char* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }
uint32_t ReadUint32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
constexpr uint32_t kExtendedMark = 0xFFFFFF;
// Message header length by chunk type (fmt).
constexpr size_t kHeaderLength[4] = {11, 7, 3, 0};
}  // namespace

RtmpChunkReader::RtmpChunkReader(const RtmpLimits& limits) : m_limits(limits) {}

size_t RtmpChunkReader::PartialBytes() const {
  size_t total = 0;
  for (const auto& [id, state] : m_streams) total += state.partial.size();
  return total;
}

bool RtmpChunkReader::Fail(const char* why) {
  if (m_error.empty()) m_error = why;
  return false;
}

bool RtmpChunkReader::SetChunkSize(uint32_t size) {
  if (size < 1 || size > m_limits.maxChunkSize) return Fail("chunk size out of range");
  m_chunkSize = size;
  return true;
}

void RtmpChunkReader::Abort(uint32_t chunkStreamId) {
  auto it = m_streams.find(chunkStreamId);
  if (it == m_streams.end()) return;
  // Only the payload goes; the header fields stay, so short headers can still follow on this
  // stream.
  it->second.partial.clear();
  it->second.inProgress = false;
}

void RtmpChunkReader::ApplyChunkControl(const RtmpMessage& message) {
  if (message.type != RTMP_SET_CHUNK_SIZE && message.type != RTMP_ABORT) return;
  if (message.payload.size() < 4) {
    Fail("short protocol control message");
    return;
  }
  const uint32_t value = ReadUint32(reinterpret_cast<const unsigned char*>(message.payload.data()));
  // The size has 31 bits, so the top bit is masked off. A refused size shows up only in m_error,
  // which Feed tests after this call.
  if (message.type == RTMP_SET_CHUNK_SIZE)
    SetChunkSize(value & 0x7FFFFFFF);
  else
    Abort(value);
}

bool RtmpChunkReader::Feed(std::string& buffer, std::vector<RtmpMessage>& out) {
  if (!m_error.empty()) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(buffer.data());
  size_t consumed = 0;
  bool ok = true;
  for (;;) {
    const size_t firstNew = out.size();
    const long used = ReadChunk(data + consumed, buffer.size() - consumed, out);
    if (used < 0) {
      ok = false;
      break;
    }
    if (used == 0) break;
    consumed += size_t(used);
    for (size_t i = firstNew; i < out.size(); ++i) ApplyChunkControl(out[i]);
    if (!m_error.empty()) {
      ok = false;
      break;
    }
  }
  // Erased once, after the loop, because data points into buffer. This happens on errors too, so
  // chunks already turned into messages are not left behind.
  buffer.erase(0, consumed);
  return ok;
}

long RtmpChunkReader::ReadChunk(const unsigned char* p, size_t size, std::vector<RtmpMessage>& out) {
  if (size < 1) return 0;
  const unsigned fmt = p[0] >> 6;
  uint32_t csid = p[0] & 0x3F;
  size_t pos = 1;
  // The values 0 and 1 announce longer ids: bytes 00 0A give 64 + 10 = 74, and 01 0A 01 give 64 +
  // 10 + 256 = 330.
  if (csid == 0) {
    if (size < 2) return 0;
    csid = 64 + p[1];
    pos = 2;
  } else if (csid == 1) {
    if (size < 3) return 0;
    csid = 64 + p[1] + 256u * p[2];
    pos = 3;
  }
  if (size < pos + kHeaderLength[fmt]) return 0;

  auto found = m_streams.find(csid);
  if (found == m_streams.end()) {
    // Types 1 to 3 leave out fields, so an earlier chunk must have supplied them.
    if (fmt != 0) return Fail("chunk continues an unknown chunk stream"), -1;
    if (m_streams.size() >= m_limits.maxChunkStreams) return Fail("too many chunk streams"), -1;
  }
  static const StreamState kFresh{};
  const StreamState& old = found == m_streams.end() ? kFresh : found->second;
  // Only type 3 may continue a message; another header would change the length under the payload
  // already gathered.
  if (fmt != 3 && old.inProgress) return Fail("new header inside an unfinished message"), -1;

  // Header fields into locals first: nothing changes until the whole chunk is here.
  uint32_t stamp = 0, length = old.length, streamId = old.streamId;
  uint8_t type = old.type;
  bool extended = old.extended;
  const unsigned char* h = p + pos;
  if (fmt <= 2) stamp = ReadUint24(h);
  if (fmt <= 1) {
    length = ReadUint24(h + 3);
    type = h[6];
  }
  if (fmt == 0) streamId = h[7] | (uint32_t(h[8]) << 8) | (uint32_t(h[9]) << 16) | (uint32_t(h[10]) << 24);
  pos += kHeaderLength[fmt];
  if (fmt <= 2) extended = stamp == kExtendedMark;
  // Type 3 has no stamp field of its own, but repeats the four extended bytes if the stream's last
  // header had them. They must be stepped over here or they would end up in the payload.
  if (extended) {
    if (size < pos + 4) return 0;
    const uint32_t extendedStamp = ReadUint32(p + pos);
    pos += 4;
    if (fmt <= 2) stamp = extendedStamp;
  }
  // Tested before waiting for the payload, so an oversized message fails on its header alone.
  if (length > m_limits.maxMessageSize) return Fail("message larger than allowed"), -1;
  const uint32_t remaining = length - uint32_t(old.partial.size());
  // With a chunk size of 128, a 300-byte message arrives as 128, 128 and 44 bytes.
  const uint32_t take = remaining < m_chunkSize ? remaining : m_chunkSize;
  if (size < pos + take) return 0;

  // A new stream gets its entry only now, so a half-received first chunk does not count towards
  // maxChunkStreams.
  StreamState& state = m_streams[csid];
  // Time advances only on a message's first chunk. After a stamp of 1000, a type 1 header with
  // delta 20 gives 1020, and a type 3 chunk starting the next message gives 1040.
  if (!state.inProgress) {
    if (fmt == 0) {
      state.timestamp = stamp;
      state.delta = 0;
    } else if (fmt == 1 || fmt == 2) {
      state.delta = stamp;
      state.timestamp += stamp;
    } else {
      state.timestamp += state.delta;
    }
  }
  state.known = true;
  state.length = length;
  state.type = type;
  state.streamId = streamId;
  state.extended = extended;
  state.partial.append(reinterpret_cast<const char*>(p + pos), take);
  pos += take;
  // A message of length 0 is complete right after its header.
  if (state.partial.size() >= state.length) {
    RtmpMessage message;
    message.type = state.type;
    message.streamId = state.streamId;
    message.timestamp = state.timestamp;
    message.chunkStreamId = csid;
    message.payload.swap(state.partial);
    state.inProgress = false;
    out.push_back(std::move(message));
  } else {
    state.inProgress = true;
  }
  return long(pos);
}
