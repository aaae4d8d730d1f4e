#include "CSyntheticBackend.h"
#include "ICaptureBackend.h"

// Until the X11 capture joins, libMorrel.so shares a test pattern.
ICaptureBackend& DefaultCaptureBackend()
{
    static CSyntheticBackend* backend = new CSyntheticBackend(GradientFrame(640, 480));
    return *backend;
}
