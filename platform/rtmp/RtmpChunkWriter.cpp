/*
 * Serialises messages as RTMP chunks appended to the caller's string. Write emits a full header,
 * then payload pieces of at most m_chunkSize bytes, with a short header before each piece after
 * the first.
 */
#include "RtmpChunkWriter.h"

namespace {
void PutBasicHeader(std::string& out, unsigned fmt, uint32_t csid) {
  if (csid < 64) {
    out += char((fmt << 6) | csid);
  } else if (csid < 64 + 256) {
    out += char(fmt << 6);
    out += char(csid - 64);
  } else {
    // Low byte first: id 400 leaves 336, written as 50 01 in hex.
    out += char((fmt << 6) | 1);
    out += char((csid - 64) & 0xFF);
    out += char((csid - 64) >> 8);
  }
}
void PutUint24(std::string& out, uint32_t v) {
  out += char(v >> 16);
  out += char(v >> 8);
  out += char(v);
}
void PutUint32(std::string& out, uint32_t v) {
  out += char(v >> 24);
  PutUint24(out, v);
}
}  // namespace

void RtmpChunkWriter::Write(const RtmpMessage& message, std::string& out) const {
  const bool extended = message.timestamp >= 0xFFFFFF;
  PutBasicHeader(out, 0, message.chunkStreamId);
  PutUint24(out, extended ? 0xFFFFFF : message.timestamp);
  PutUint24(out, uint32_t(message.payload.size()));
  out += char(message.type);
  for (int i = 0; i < 4; ++i) out += char((message.streamId >> (8 * i)) & 0xFF);  // little endian
  if (extended) PutUint32(out, message.timestamp);
  size_t pos = 0;
  const size_t size = message.payload.size();
  for (;;) {
    const size_t take = size - pos < m_chunkSize ? size - pos : m_chunkSize;
    out.append(message.payload, pos, take);
    pos += take;
    // Tested after the append, so an empty payload still gets its header and an exact multiple
    // gets no empty last chunk.
    if (pos >= size) break;
    PutBasicHeader(out, 3, message.chunkStreamId);
    // RtmpChunkReader expects the extended stamp again on continuation chunks.
    if (extended) PutUint32(out, message.timestamp);
  }
}
