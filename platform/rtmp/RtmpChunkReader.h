#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "RtmpMessage.h"

// Reassembles messages from the chunk stream (header types 0-3, extended
// timestamps). Every length and count the peer sends is checked against the
// limits; after an error the reader stays failed.
class RtmpChunkReader {
 public:
  explicit RtmpChunkReader(const RtmpLimits& limits = {});

  // Consumes as many whole chunks as `buffer` holds and erases them from it.
  // Set Chunk Size and Abort take effect here, between two chunks, because the
  // chunks after them are cut by the new size. Returns false on a protocol
  // error (see Error()).
  bool Feed(std::string& buffer, std::vector<RtmpMessage>& out);
  bool SetChunkSize(uint32_t size);
  void Abort(uint32_t chunkStreamId);
  const std::string& Error() const { return m_error; }
  // Later chunks are judged by these (a server widens them once it admits the peer).
  void SetLimits(const RtmpLimits& limits) { m_limits = limits; }
  const RtmpLimits& Limits() const { return m_limits; }
  // Bytes held in unfinished messages.
  size_t PartialBytes() const;

 private:
  struct StreamState {
    bool known = false;
    bool extended = false;
    uint32_t timestamp = 0;
    uint32_t delta = 0;
    uint32_t length = 0;
    uint8_t type = 0;
    uint32_t streamId = 0;
    std::string partial;
    bool inProgress = false;
  };
  // Bytes of one chunk consumed; 0: more bytes needed; -1: error.
  long ReadChunk(const unsigned char* p, size_t size, std::vector<RtmpMessage>& out);
  void ApplyChunkControl(const RtmpMessage& message);
  bool Fail(const char* why);

  RtmpLimits m_limits;
  uint32_t m_chunkSize = 128;
  std::map<uint32_t, StreamState> m_streams;
  std::string m_error;
};
