#pragma once

#include <cstdint>
#include <string>

#include "AMFVariant.h"

class RtmpServerConnection;

// One participant of a meeting as the server keeps it. A telephone or H.323
// participant brought in by the call gateway has no connection of its own.
struct MeetingParticipant {
  uint32_t id = 0;
  RtmpServerConnection* connection = nullptr;
  AMFVariant meetingParam;  // as the client described itself, with the server's keys over it
  // Its entry of the participant list in AMF0, made when first needed: every
  // joiner gets the whole list. Cleared whenever meetingParam changes.
  std::string listEntry;
  bool admitted = false;
  std::string webSession;   // the web-service session linked at connect (chair grants)
  uint32_t callerId = 0;    // gateway participants: who placed the call
  std::string callAddress;  // gateway participants: the number or H.323 address
  int callKind = -1;        // gateway participants: row of the call table
};
