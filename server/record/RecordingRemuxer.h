#pragma once

#include <string>
#include <vector>

// Turns the FLV files of one server recording (one a published stream) into
// one MP4 file a browser plays: H.264 video and AAC or MP3 sound are copied
// as they were sent; other sound (Speex, Nellymoser, PCM) is encoded to AAC,
// since no browser plays it from MP4; video in another codec is left out.
// Tracks keep the order of the inputs, so the first camera is the one a
// player shows.
class RecordingRemuxer {
 public:
  struct Result {
    bool ok = false;
    int videoTracks = 0;
    int audioTracks = 0;
    std::string error;
  };

  // Writes `output` (replacing it); false with a reason when nothing playable came out.
  static Result Remux(const std::vector<std::string>& inputs, const std::string& output);
};
