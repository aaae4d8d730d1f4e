/*
 * Writes printf-style debug text to stderr when an environment variable is present.
 */
#include "DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

bool MorrelDebugEnabled()
{
    // Read once, at the first call; later changes to the environment have no effect.
    static const bool enabled = std::getenv("TESSALY_MORREL_DEBUG") != nullptr;
    return enabled;
}

void MorrelDebug(const char* format, ...)
{
    if (!MorrelDebugEnabled())
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}
