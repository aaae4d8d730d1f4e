// A recording's stream comes with its sender's times, in whole milliseconds:
// two pictures may share one, a late one may go back. The MP4 the recorded-
// meeting page plays must still hold every picture. ffmpeg makes the camera's
// pictures, the recorder's own FLV writer lays them down at the given times,
// ffprobe counts what the MP4 holds.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "DecodedPictures.h"
#include "FlvTagFile.h"
#include "RecordingRemuxer.h"
#include "TempDir.h"

namespace {

struct Tag {
  uint8_t type;
  uint32_t timestamp;
  std::string body;
};

uint32_t Get24(const unsigned char* in) { return uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2]; }

// The tags of an FLV file, in order; empty when it is not one.
std::vector<Tag> ReadTags(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Tag> tags;
  if (data.size() < 13 || data.compare(0, 3, "FLV") != 0) return tags;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  for (size_t at = 13; at + 11 <= data.size();) {
    const uint32_t size = Get24(bytes + at + 1);
    if (at + 11 + size > data.size()) break;
    const uint32_t timestamp = Get24(bytes + at + 4) | uint32_t(bytes[at + 7]) << 24;
    tags.push_back({bytes[at], timestamp, data.substr(at + 11, size)});
    at += 11 + size + 4;
  }
  return tags;
}

// Two seconds of a test picture, H.264 without reordering, 15 a second.
std::vector<Tag> CameraTags(const TempDir& dir) {
  const std::string path = dir.File("camera.flv").string();
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=15"),
                QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                QStringLiteral("-bf"), QStringLiteral("0"), QStringLiteral("-g"), QStringLiteral("15"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-f"), QStringLiteral("flv"),
                QStringLiteral("-y"), QString::fromStdString(path)});
  if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) return {};
  std::vector<Tag> tags;
  for (Tag& tag : ReadTags(path))
    if (tag.type == 9) tags.push_back(std::move(tag));
  return tags;
}

TEST(RecordingRemuxerTest, PicturesThatShareATimeOrGoBackAreAllKept) {
  const struct {
    const char* what;
    // The time the recording gives picture `i` (the header is tag 0), from its own time.
    std::function<uint32_t(size_t i, uint32_t own)> time;
  } cases[] = {
      {"every third picture at the time of the one before", [](size_t i, uint32_t own) {
         return i % 3 == 0 && i > 1 ? own - 66 : own; }},
      {"a run of pictures held at one time", [](size_t i, uint32_t own) {
         return i >= 10 && i < 16 ? 600 : own; }},
      {"a picture that goes back", [](size_t i, uint32_t own) { return i == 12 ? own - 200 : own; }},
  };
  TempDir dir("remux-times-");
  ASSERT_TRUE(dir.Valid());
  const std::vector<Tag> camera = CameraTags(dir);
  // AVC packets of type 1 are pictures (0 is the header, 2 the end of the sequence).
  const int pictures = int(std::count_if(camera.begin(), camera.end(),
                                         [](const Tag& tag) { return tag.body.size() > 1 && tag.body[1] == 1; }));
  ASSERT_GE(pictures, 20) << "ffmpeg made no camera pictures";
  for (const auto& c : cases) {
    const std::string flv = dir.File("recorded.flv").string();
    const std::string mp4 = dir.File("recorded.mp4").string();
    {
      FlvTagFile file(flv);
      ASSERT_TRUE(file.Open());
      for (size_t i = 0; i < camera.size(); ++i) ASSERT_TRUE(file.Append(9, c.time(i, camera[i].timestamp), camera[i].body));
    }
    const RecordingRemuxer::Result result = RecordingRemuxer::Remux({flv}, mp4);
    ASSERT_TRUE(result.ok) << c.what << ": " << result.error;
    EXPECT_EQ(result.videoTracks, 1) << c.what;
    EXPECT_EQ(DecodePictures(QString::fromStdString(mp4)).first, pictures) << c.what;
  }
}

}  // namespace
