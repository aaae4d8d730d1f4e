#pragma once

#include <string>

// The demo's recorded meeting as a file: a short test pattern (colour bars
// with a bar that moves, H.264) with a tone (AAC) in MP4, made with the
// FFmpeg libraries meetingd links, so a demo database's recording plays
// wherever meetingd runs (the package, a start by hand), not only where a
// script made the file with the ffmpeg program.
class DemoRecordingClip {
 public:
  // Writes `seconds` of the clip to `path` (through a partial file beside
  // it, so the name appears only when the file is whole). False with the
  // reason in `error`.
  static bool Write(const std::string& path, int seconds, std::string* error);
};
