/*
 * Builds an FLV file through stdio, one tag at a time. Open writes the fixed file header, and each
 * Append adds an 11-byte head, the body and a 4-byte back pointer. Append returns false before
 * Open and after Close, which the destructor also calls.
 */
#include "FlvTagFile.h"

#include <utility>

namespace {

// FLV tags carry 24-bit body lengths.
constexpr size_t kMaxTagBody = 0xFFFFFF;

void Put24(unsigned char* out, uint32_t value) {
  out[0] = uint8_t(value >> 16);
  out[1] = uint8_t(value >> 8);
  out[2] = uint8_t(value);
}

void Put32(unsigned char* out, uint32_t value) {
  out[0] = uint8_t(value >> 24);
  Put24(out + 1, value);
}

}  // namespace

FlvTagFile::FlvTagFile(std::string path) : m_path(std::move(path)) {}

FlvTagFile::~FlvTagFile() { Close(); }

bool FlvTagFile::Open() {
  if (m_file) return true;
  m_file = std::fopen(m_path.c_str(), "wb");
  if (!m_file) return false;
  // Signature, version 1, audio and video present, header size 9, first back pointer 0.
  static const unsigned char header[13] = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
  return std::fwrite(header, 1, sizeof header, m_file) == sizeof header;
}

bool FlvTagFile::Append(uint8_t type, uint32_t timestampMs, const std::string& body) {
  if (!m_file || body.empty() || body.size() > kMaxTagBody) return false;
  unsigned char head[11] = {};
  head[0] = type;
  Put24(head + 1, uint32_t(body.size()));
  Put24(head + 4, timestampMs & 0xFFFFFF);
  // FLV puts the low 24 bits of the time first and the top 8 in a byte of their own: 0x01020304 is
  // stored as 02 03 04 01.
  head[7] = uint8_t(timestampMs >> 24);
  unsigned char back[4];
  // The back pointer counts head and body but not itself: a 100-byte body gives 111.
  Put32(back, uint32_t(body.size() + sizeof head));
  const bool ok = std::fwrite(head, 1, sizeof head, m_file) == sizeof head &&
                  std::fwrite(body.data(), 1, body.size(), m_file) == body.size() &&
                  std::fwrite(back, 1, sizeof back, m_file) == sizeof back;
  if (ok) ++m_tags;
  return ok;
}

void FlvTagFile::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}
