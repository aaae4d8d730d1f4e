/*
 * Keeps one session per recording meeting and turns its relayed sound and pictures into an MP4.
 * Start opens a session and writes the picture groups the relay held; OnMedia then filters tags
 * and hands them to Write, which moves their times onto the recording's clock and applies the size
 * bound. Finish takes the session out of the map, closes its files and queues the remux. The map
 * has no lock, so Start, OnMedia and Finish belong on one thread; the queued job works on its own
 * copies of the paths and the id.
 */
#include "MeetingRecorder.h"

#include "FlvTagFile.h"
#include "RecordingRemuxer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kFlvVideoAvc = 7;
constexpr uint8_t kFlvAudioAac = 10;

bool IsKeyframe(const std::string& body) { return !body.empty() && (uint8_t(body[0]) >> 4) == 1; }

// The low half of the first byte is the codec, and a second byte of 0 marks a sequence header:
// 0x17 0x00 matches, while 0x17 0x01 is a coded picture.
bool IsVideoHeader(const std::string& body) {
  return body.size() >= 2 && (uint8_t(body[0]) & 0x0F) == kFlvVideoAvc && body[1] == 0;
}

bool IsAudioHeader(const std::string& body) {
  return body.size() >= 2 && (uint8_t(body[0]) >> 4) == kFlvAudioAac && body[1] == 0;
}

}  // namespace

// One published stream of a recording.
struct MeetingRecorder::Track {
  std::unique_ptr<FlvTagFile> file;
  // Set once the two bases below are fixed; Write leaves them alone from then on.
  bool started = false;
  uint32_t sourceBase = 0;   // the stream's own time of its first written tag
  uint32_t recordedBase = 0; // the recording's time of that tag
  uint32_t lastWritten = 0;
  bool waitingForKeyframe = true;
  std::string videoHeader;   // written ahead of the first picture
  std::string audioHeader;
};

struct MeetingRecorder::Session {
  uint64_t serial = 0;
  QString folder;
  Clock::time_point start;
  // The pictures kept from before the start reach back this far.
  uint32_t leadMs = 0;
  uint64_t bytes = 0;
  // Stays set, so a small tag cannot slip in after a larger one was dropped.
  bool full = false;
  std::map<std::string, std::unique_ptr<Track>> tracks;
  // Its size also numbers the next file, and Finish hands the files to the remux in this order.
  std::vector<std::string> order;  // stream names in the order they were first seen

  uint32_t Now() const {
    return leadMs + uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  }
};

MeetingRecorder::MeetingRecorder(Settings settings) : m_settings(std::move(settings)) {
  // One worker, so recordings that end together are remuxed one after another.
  m_remuxes.setMaxThreadCount(1);
}

MeetingRecorder::~MeetingRecorder() {
  // A recording that never ended keeps nothing.
  for (auto& [id, session] : m_sessions) {
    // Destroying the tracks closes their files first; some platforms refuse to delete an open
    // file.
    session->tracks.clear();
    QDir(session->folder).removeRecursively();
  }
  WaitForFiles();
}

QString MeetingRecorder::FileName(int64_t recordId) {
  return QStringLiteral("record-%1.mp4").arg(recordId);
}

void MeetingRecorder::WaitForFiles() { m_remuxes.waitForDone(); }

MeetingRecorder::Track& MeetingRecorder::TrackFor(Session& session, const std::string& streamName) {
  auto& slot = session.tracks[streamName];
  if (!slot) {
    slot = std::make_unique<Track>();
    // Files are numbered: a stream's name never becomes a path.
    const QString path = session.folder + QStringLiteral("/stream-%1.flv").arg(session.order.size());
    slot->file = std::make_unique<FlvTagFile>(QFile::encodeName(path).toStdString());
    // If the file cannot be created the track still exists: its appends return false, its tag
    // count stays 0 and Finish leaves it out.
    if (!slot->file->Open()) qWarning("meetingd: recording: cannot write %s", qPrintable(path));
    session.order.push_back(streamName);
  }
  return *slot;
}

void MeetingRecorder::Write(Session& session, Track& track, uint8_t type, uint32_t timestamp,
                            const std::string& body) {
  if (session.full) return;
  if (session.bytes + body.size() > m_settings.maxBytes) {
    session.full = true;
    qWarning("meetingd: recording %llu reached its size bound; later media is not kept",
             static_cast<unsigned long long>(session.serial));
    return;
  }
  if (!track.started) {
    track.started = true;
    track.sourceBase = timestamp;
    track.recordedBase = session.Now();
  }
  // The stream's own clock, moved onto the recording's; never backwards.
  const uint32_t since = timestamp >= track.sourceBase ? timestamp - track.sourceBase : 0;
  // With sourceBase 5000 and recordedBase 1200, a tag at 5040 goes to 1240; if lastWritten is
  // already 1250, it goes to 1250.
  const uint32_t at = std::max(track.lastWritten, track.recordedBase + since);
  if (track.file->Append(type, at, body)) {
    // 15 is what FLV adds to each body: the 11-byte head and the 4-byte back pointer.
    session.bytes += body.size() + 15;
    track.lastWritten = at;
  }
}

void MeetingRecorder::Start(const std::string& meetingId, const std::vector<MediaRelay::PublishedStream>& streams) {
  if (m_sessions.count(meetingId)) return;
  auto session = std::make_unique<Session>();
  session->serial = ++m_serial;
  // The process id and the serial keep folders apart, both between processes and between
  // recordings of one process.
  session->folder = QDir(m_settings.workDir).absoluteFilePath(
      QStringLiteral("recording-%1-%2").arg(QCoreApplication::applicationPid()).arg(session->serial));
  QDir().mkpath(session->folder);
  session->start = Clock::now();
  // The held picture groups begin before now; the recording starts with the oldest.
  for (const auto& stream : streams) {
    if (stream.pictureGroup.empty()) continue;
    const uint32_t first = stream.pictureGroup.front().timestamp;
    const uint32_t last = stream.pictureGroup.back().timestamp;
    // The longest held span wins. Spans of 2000 and 500 ms give a lead of 2000: the first group
    // begins at 0, the second at 1500, and both end at 2000.
    if (last >= first) session->leadMs = std::max(session->leadMs, last - first);
  }
  for (const auto& stream : streams) {
    Track& track = TrackFor(*session, stream.name);
    track.videoHeader = stream.videoHeader;
    track.audioHeader = stream.audioHeader;
    if (stream.pictureGroup.empty()) continue;
    // Mapped so that the latest held picture is now.
    const uint32_t last = stream.pictureGroup.back().timestamp;
    const uint32_t lead = session->leadMs;
    track.started = true;
    // The latest held picture maps to leadMs, which is also what Now() gives at the start, so live
    // tags carry on from there without a jump.
    track.sourceBase = last;
    track.recordedBase = lead;
    track.lastWritten = 0;
    const uint32_t firstAt = lead - std::min(lead, last - stream.pictureGroup.front().timestamp);
    // The headers share the time of the group's first picture and go ahead of it. Clearing them
    // afterwards keeps OnMedia from writing them a second time.
    if (!track.videoHeader.empty()) track.file->Append(9, firstAt, track.videoHeader);
    if (!track.audioHeader.empty()) track.file->Append(8, firstAt, track.audioHeader);
    track.videoHeader.clear();
    track.audioHeader.clear();
    track.waitingForKeyframe = false;
    for (const RtmpMessage& message : stream.pictureGroup) {
      const uint32_t before = last >= message.timestamp ? last - message.timestamp : 0;
      const uint32_t at = std::max(track.lastWritten, lead - std::min(lead, before));
      if (track.file->Append(message.type, at, message.payload)) {
        session->bytes += message.payload.size() + 15;
        track.lastWritten = at;
      }
    }
  }
  m_sessions[meetingId] = std::move(session);
}

void MeetingRecorder::OnMedia(const std::string& meetingId, const std::string& streamName,
                              const RtmpMessage& message) {
  const auto found = m_sessions.find(meetingId);
  if (found == m_sessions.end()) return;
  if (message.type != RTMP_AUDIO && message.type != RTMP_VIDEO) return;
  Session& session = *found->second;
  Track& track = TrackFor(session, streamName);
  const std::string& body = message.payload;
  if (message.type == RTMP_VIDEO) {
    // Tested before IsKeyframe, because the first byte of a header can carry the keyframe mark
    // too.
    if (IsVideoHeader(body)) {
      // A new header (a new publish of the name) comes before its pictures.
      track.videoHeader = body;
      track.waitingForKeyframe = true;
      return;
    }
    if (track.waitingForKeyframe) {
      // A picture that builds on one not kept cannot be decoded, so pictures wait for a keyframe.
      // Sound is not held back by this.
      if (!IsKeyframe(body)) return;
      track.waitingForKeyframe = false;
    }
    if (!track.videoHeader.empty()) {
      Write(session, track, RTMP_VIDEO, message.timestamp, track.videoHeader);
      track.videoHeader.clear();
    }
  } else {
    if (IsAudioHeader(body)) {
      // Kept until the next sound tag, whose time it then takes.
      track.audioHeader = body;
      return;
    }
    if (!track.audioHeader.empty()) {
      Write(session, track, RTMP_AUDIO, message.timestamp, track.audioHeader);
      track.audioHeader.clear();
    }
  }
  Write(session, track, message.type, message.timestamp, body);
}

void MeetingRecorder::Finish(const std::string& meetingId, int64_t recordId) {
  const auto found = m_sessions.find(meetingId);
  if (found == m_sessions.end()) return;
  // Once the session is out of the map, late tags for the meeting are ignored and a new Start can
  // open a fresh session.
  std::unique_ptr<Session> session = std::move(found->second);
  m_sessions.erase(found);
  std::vector<std::string> inputs;
  for (const std::string& name : session->order) {
    Track& track = *session->tracks[name];
    // Closing flushes what stdio still buffers; the remux opens the file by its path and needs all
    // of it.
    track.file->Close();
    if (track.file->TagCount() > 0) inputs.push_back(track.file->Path());
  }
  session->tracks.clear();
  const QString folder = session->folder;
  if (recordId <= 0 || inputs.empty()) {
    QDir(folder).removeRecursively();
    return;
  }
  QDir().mkpath(m_settings.uploadsDir);
  const QString target = QDir(m_settings.uploadsDir).absoluteFilePath(FileName(recordId));
  m_remuxes.start([inputs, folder, target, recordId] {
    const QString partial = folder + QStringLiteral("/record.mp4");
    const RecordingRemuxer::Result result = RecordingRemuxer::Remux(inputs, QFile::encodeName(partial).toStdString());
    // An error can come with ok set, as when one sound stream was left out, so the two are checked
    // separately.
    if (!result.error.empty())
      qWarning("meetingd: recording %lld: %s", static_cast<long long>(recordId), result.error.c_str());
    if (result.ok) {
      // QFile::rename does not replace an existing file, so an older one must go first.
      QFile::remove(target);
      if (!QFile::rename(partial, target))
        qWarning("meetingd: recording %lld: cannot move it to %s", static_cast<long long>(recordId),
                 qPrintable(target));
    }
    QDir(folder).removeRecursively();
  });
}
