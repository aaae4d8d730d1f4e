#pragma once

#include "MeetingRtmpServer.h"

class MeetingRecorder;

// Feeds the recorder from the media application: a room's start and end of a
// server recording, and every tag the relay passes on. `server` is read when
// a recording starts (it is made after its settings).
void AttachRecording(MeetingRtmpServer::Settings& settings, MeetingRecorder& recorder,
                     const MeetingRtmpServer* const& server);
