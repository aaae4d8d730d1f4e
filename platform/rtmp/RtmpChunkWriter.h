#pragma once

#include <cstdint>
#include <string>

#include "RtmpMessage.h"

// Cuts messages into chunks: a type-0 header for every message (simple and
// always valid), type-3 headers for its continuation chunks.
class RtmpChunkWriter {
 public:
  void SetChunkSize(uint32_t size) { m_chunkSize = size < 1 ? 1 : size; }
  uint32_t ChunkSize() const { return m_chunkSize; }
  void Write(const RtmpMessage& message, std::string& out) const;

 private:
  uint32_t m_chunkSize = 128;
};
