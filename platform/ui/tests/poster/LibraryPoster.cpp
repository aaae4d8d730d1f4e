// A loaded library with its own copy of the window-message code, as
// libProxy.so and libCalvex.so have: it posts to a window of the program.
#include "WindowMessage.h"

extern "C" __attribute__((visibility("default"))) bool PostFromLibrary(QObject* target, unsigned message)
{
    return PostMessage(target, message, 7, 9);
}
