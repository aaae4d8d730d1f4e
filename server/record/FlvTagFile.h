#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// One stream of a server recording as it comes: an FLV file of the tags the
// publisher sent, bodies unchanged, at the recording's own times. Written on
// the server's thread; the remux reads it once the recording ends.
class FlvTagFile {
 public:
  explicit FlvTagFile(std::string path);
  ~FlvTagFile();
  FlvTagFile(const FlvTagFile&) = delete;
  FlvTagFile& operator=(const FlvTagFile&) = delete;

  // False when the file cannot be created.
  bool Open();
  // Type 8 audio, 9 video, 18 script data; the body as RTMP carried it.
  bool Append(uint8_t type, uint32_t timestampMs, const std::string& body);
  void Close();

  const std::string& Path() const { return m_path; }
  uint64_t TagCount() const { return m_tags; }

 private:
  std::string m_path;
  std::FILE* m_file = nullptr;
  uint64_t m_tags = 0;
};
