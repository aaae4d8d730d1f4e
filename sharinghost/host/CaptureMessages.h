#pragma once

#include "ThreadMessage.h"

// Messages of the capture thread. The controller posts and passes them; the capture
// object's message handler acts on them.
constexpr UINT WM_CAPTURE_DRIVER_EVENT = 1125;
constexpr UINT WM_CAPTURE_INIT_DONE = 1126;
constexpr UINT WM_CAPTURE_FULL_REFRESH = 1127;
constexpr UINT WM_CAPTURE_UPDATE = 1128;
constexpr UINT WM_CAPTURE_SCREEN_SIZE = 1129;
constexpr UINT WM_CAPTURE_PALETTE = 1130;

// Posted to the capture thread by the change sources (RegisterWindowMessage ids).
// changerect: wParam left | top << 16, lParam right | bottom << 16.
constexpr const char* kChangeRectMessageName = "datacapture.changerect.update";
constexpr const char* kCopyRectMessageName = "datacapture.copyrect.update";
constexpr const char* kMouseMessageName = "datacapture.mouse.update";

// Messages of the controller thread.
constexpr UINT WM_CONTROLLER_QUIT = 1229;
constexpr UINT WM_CONTROLLER_RESTART_CAPTURE = 1230;
constexpr UINT WM_CONTROLLER_SHARE_ENDED = 1231;
