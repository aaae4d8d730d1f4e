#include "ICaptureBackend.h"
#include "X11CaptureBackend.h"

// The host shares the X display named by $DISPLAY; tests choose another back-end
// with CCaptureController::SetBackend. An object, not a pointer kept for ever:
// unloading the library closes its X connections (the library's unload hook
// stops the share before statics go).
ICaptureBackend& DefaultCaptureBackend()
{
    static X11CaptureBackend backend;
    return backend;
}
