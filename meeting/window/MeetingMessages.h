#pragma once
// Window messages of the meeting window (WM_VIDEO_WND_REFRESH is the media
// client's, in RtmpClient.h). The numbers of the first group are
// the program's historical ones; the second group carries the media client's
// events that the window takes over on its own thread.

#include "WindowMessage.h"

constexpr UINT WM_SERVER_INVOKE = 0x800;
constexpr UINT WM_STREAM_STATUS = 0x801;
constexpr UINT WM_UPLOAD_PROGRESS = 0x802;
constexpr UINT WM_UPLOAD_FINISHED = 0x803;
constexpr UINT WM_DOWNLOAD_PROGRESS = 0x804;
constexpr UINT WM_DOWNLOAD_FINISHED = 0x805;
constexpr UINT WM_AUDIO_LEVEL = 0x806;
constexpr UINT WM_MEDIA_DURATION = 0x807;
constexpr UINT WM_MEDIA_POSITION = 0x808;

// Hand-overs from the media client's thread.
constexpr UINT WM_CONNECT_STATUS = 0x820;      // sent on the UI thread: wParam the ConnectStatusEvent
constexpr UINT WM_SESSION_CLOSED = 0x821;      // sent on the UI thread
constexpr UINT WM_SHARE_HOST_STATUS = 0x822;   // posted: wParam a heap std::string
constexpr UINT WM_SHARE_HOST_CONNECTED = 0x823; // posted: wParam the bool
constexpr UINT WM_INIT_ACK = 0x824;            // posted
// Work that must wait until no hand-over is under way (message boxes, dialogs).
constexpr UINT WM_RUN_DEFERRED = 0x825;        // posted
// The hand-overs waiting in the window's queue, run in one go.
constexpr UINT WM_SINK_EVENTS = 0x826;         // posted
