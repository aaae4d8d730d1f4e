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
};
