/*
 * Points three callbacks of the settings at the recorder. The lambdas hold references to the
 * recorder and to the caller's pointer variable itself, so both must live as long as the callbacks
 * can run.
 */
#include "RecordingHook.h"

#include "MeetingRecorder.h"

void AttachRecording(MeetingRtmpServer::Settings& settings, MeetingRecorder& recorder,
                     const MeetingRtmpServer* const& server) {
  // While the pointer is still null the recording starts with no streams, and tracks appear as
  // tags arrive.
  settings.room.recordingStarted = [&recorder, &server](const std::string& meetingId) {
    recorder.Start(meetingId, server ? server->Media().PublishedStreams(meetingId)
                                     : std::vector<MediaRelay::PublishedStream>{});
  };
  settings.room.recordingEnded = [&recorder](const std::string& meetingId, int64_t recordId) {
    recorder.Finish(meetingId, recordId);
  };
  settings.media.mediaTap = [&recorder](const std::string& meetingId, const std::string& stream,
                                        const RtmpMessage& message) {
    if (recorder.IsRecording(meetingId)) recorder.OnMedia(meetingId, stream, message);
  };
}
