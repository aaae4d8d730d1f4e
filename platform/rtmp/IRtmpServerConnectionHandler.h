#pragma once

#include <string>

#include "RtmpCommand.h"
#include "RtmpMessage.h"

class RtmpServerConnection;

// What a server application gets from its connections, on the Qt thread that
// runs them.
class IRtmpServerConnectionHandler {
 public:
  virtual ~IRtmpServerConnectionHandler() = default;
  virtual void OnRtmpCommand(RtmpServerConnection& connection, const RtmpCommand& command) = 0;
  // Audio, video and data messages.
  virtual void OnRtmpMedia(RtmpServerConnection& connection, const RtmpMessage& message) {
    (void)connection;
    (void)message;
  }
  // Called once, whoever ended the connection; the connection is deleted later.
  virtual void OnRtmpClosed(RtmpServerConnection& connection, const std::string& reason) = 0;
};
