/*
 * Keeps the two process-wide test overrides in atomics, so one thread may set them while another
 * reads.
 */
#include "RecorderSeams.h"

#include <atomic>
#include <sys/statvfs.h>

namespace {
std::atomic<RecorderSeams::FreeSpaceReading> g_reading {nullptr};
std::atomic<bool> g_manualCapture {false};
}

long long RecorderSeams::FreeSpace(const std::string& folder)
{
    // Loaded once, so the pointer tested is the pointer called even if it is swapped in between.
    if (const FreeSpaceReading reading = g_reading.load())
        return reading(folder.c_str());
    struct statvfs volume {};
    if (statvfs(folder.c_str(), &volume) != 0)
        return -1;
    // f_bavail counts the blocks open to unprivileged callers, in units of f_frsize.
    return static_cast<long long>(volume.f_bavail) * static_cast<long long>(volume.f_frsize);
}

void RecorderSeams::SetFreeSpaceReading(FreeSpaceReading reading)
{
    g_reading = reading;
}

bool RecorderSeams::ManualCapture()
{
    return g_manualCapture;
}

void RecorderSeams::SetManualCapture(bool manual)
{
    g_manualCapture = manual;
}
