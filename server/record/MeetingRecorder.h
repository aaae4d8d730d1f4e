#pragma once

#include <QString>
#include <QThreadPool>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MediaRelay.h"

class FlvTagFile;

// The media half of a server recording: while a meeting records, every
// stream its participants publish is kept as it comes (one FLV file a
// stream, in a work folder), and when the recording ends the streams are
// remuxed into "record-<id>.mp4" among the uploads, where the recorded-
// meeting page's player finds it. A stream already published when the
// recording starts begins with its sequence headers and the picture group
// the relay holds, so the first picture is whole. The remux runs on a
// worker thread; the file appears under its name only once it is complete.
class MeetingRecorder {
 public:
  struct Settings {
    QString uploadsDir;  // where record-<id>.mp4 goes
    QString workDir;     // the streams while they are recorded
    // What one recording may keep on disk before it stops taking media.
    uint64_t maxBytes = uint64_t(2) << 30;
  };

  explicit MeetingRecorder(Settings settings);
  ~MeetingRecorder();
  MeetingRecorder(const MeetingRecorder&) = delete;
  MeetingRecorder& operator=(const MeetingRecorder&) = delete;

  // The meeting starts recording with these streams already published.
  void Start(const std::string& meetingId, const std::vector<MediaRelay::PublishedStream>& streams);
  // A tag the relay passed on for a stream of the meeting.
  void OnMedia(const std::string& meetingId, const std::string& streamName, const RtmpMessage& message);
  // The recording ended and is listed under `recordId` (0: not listed, its media is dropped).
  void Finish(const std::string& meetingId, int64_t recordId);

  bool IsRecording(const std::string& meetingId) const { return m_sessions.count(meetingId) != 0; }
  // Waits for the remuxes under way (tests; the destructor waits too).
  void WaitForFiles();

  static QString FileName(int64_t recordId);

 private:
  struct Track;
  struct Session;

  Track& TrackFor(Session& session, const std::string& streamName);
  void Write(Session& session, Track& track, uint8_t type, uint32_t timestamp, const std::string& body);

  Settings m_settings;
  std::map<std::string, std::unique_ptr<Session>> m_sessions;
  uint64_t m_serial = 0;
  QThreadPool m_remuxes;
};
