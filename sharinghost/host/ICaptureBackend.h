#pragma once

#include "CaptureParams.h"
#include "ICaptureObject.h"
#include "IWindowSystem.h"

#include <cstdint>
#include <memory>

// Everything the host needs from the display: capture objects, window queries and
// input injection. The X11 capture provides one; until then, and in tests, the
// synthetic source does (frames from memory, input dropped).
class ICaptureBackend {
public:
    virtual ~ICaptureBackend() = default;

    // An initialised capture object, or null when this back-end cannot run here.
    // Called on the capture thread.
    virtual std::unique_ptr<ICaptureObject> CreateHookCapture(const CaptureParams& params) = 0;
    virtual std::unique_ptr<ICaptureObject> CreateDriverCapture(const CaptureParams& params) = 0;

    virtual IWindowSystem& Windows() = 0;

    // A viewer's KeyEvent and PointerEvent, on the caller's thread inside OnViewerData.
    virtual void InjectKey(std::uint32_t keysym, bool down) = 0;
    virtual void InjectPointer(int x, int y, std::uint8_t buttonMask) = 0;
};

// The back-end libMorrel.so uses when nobody chose another (CaptureBackend.cpp).
ICaptureBackend& DefaultCaptureBackend();
