#include "ICaptureBackend.h"
#include "X11CaptureBackend.h"

// The host shares the X display named by $DISPLAY; tests choose another back-end
// with CCaptureController::SetBackend.
ICaptureBackend& DefaultCaptureBackend()
{
    static X11CaptureBackend* backend = new X11CaptureBackend();
    return *backend;
}
