#pragma once

#include "IDisplayChangeSink.h"
#include "ThreadMessage.h"

#include <cstdint>

// The capture object the controller drives on the capture thread (the capture
// base's slots): the X11 damage back-end, the ring back-end, or the synthetic
// source. Handlers run under the capture mutex; nothing here is called elsewhere
// except SetMaskColors.
class ICaptureObject {
public:
    virtual ~ICaptureObject() = default;

    // Slot 0: WM_CAPTURE_* (CaptureMessages.h) and the registered change messages.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Slot 2: 0 when the object is ready; the factory has already called it once.
    virtual int Init(int reserved) = 0;
    // Slot 3.
    virtual void Teardown() = 0;
    // The controller's stand-in for the hidden window, given after creation.
    virtual void SetHiddenWindow(IDisplayChangeSink* window) = 0;
    // IShareHost::SetMaskColors: fill bytes of unshared screen parts at 16 bits.
    virtual void SetMaskColors(std::uint32_t first, std::uint32_t second) = 0;
    // After a cycle: how many periods may pass without one while no message
    // arrives. A back-end told of every change by a thread message answers more
    // than 0 on a still screen, so an idle share does not wake every period; the
    // next WM_CAPTURE_UPDATE then carries the periods skipped in wParam.
    virtual int QuietPeriods() { return 0; }
};
