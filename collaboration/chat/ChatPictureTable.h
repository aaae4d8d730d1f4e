#pragma once
// Picture numbers to picture files: what a placeholder in a received line
// shows. Nothing in the program fills it today (an empty table drops every
// placeholder); it is handed to the panes, never read from the application.

#include <QString>

#include <cstdint>
#include <map>

using ChatPictureTable = std::map<uint32_t, QString>;
