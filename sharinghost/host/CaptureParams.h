#pragma once

#include "UpdateInfo.h"
#include "WindowHandle.h"

#include <cstdint>

// What the session hands the capture controller, and the controller each capture
// object. The callbacks run on the capture thread.
struct CaptureParams {
    // The library's module handle; only checked for presence.
    void* module;
    // The shared window; the desktop window when the whole screen is shared.
    WindowHandle window;
    std::int32_t useMirrorDriver;
    void (*updateReady)(const UpdateInfo* info);
    // The screen format and size after init; kind 1 the ring back-end, 2 the damage back-end.
    void (*init)(int bitsPerPixel, int redMax, int greenMax, int blueMax, int redShift, int greenShift,
                 int blueShift, int kind, int width, int height);
    void (*pixelFormat)(int bitsPerPixel, int redMax, int greenMax, int blueMax, int redShift, int greenShift,
                        int blueShift);
    void (*screenSize)(std::uint16_t width, std::uint16_t height);
    void (*fullRefresh)();
    void (*error)(int code);
};
