#pragma once
// Why the meeting window ended. The program turns each into its exit code.

enum class MeetingEnd {
    Left,             // the user left or the meeting ended
    JoinError,        // the meeting properties carried a join error code
    ConnectRefused,   // the media server refused the connection
    ConnectFailed,    // the connection failed or was lost
    ConfigFailed,     // no client configuration
    PropertiesFailed, // no meeting properties
    ServerListFailed, // no media-server list
};
