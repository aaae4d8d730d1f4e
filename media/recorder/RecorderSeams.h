#pragma once
// The two places where a recording meets time and the disk, replaceable so
// that tests drive them: the free space of the output folder's volume, and
// whether screen recorders capture on their own clock or on explicit ticks.

#include <cstdint>
#include <string>

class RecorderSeams
{
public:
    using FreeSpaceReading = long long (*)(const char* folder);

    // Bytes available to the caller on the folder's volume; -1 when unknown.
    static long long FreeSpace(const std::string& folder);
    // null restores the real reading.
    static void SetFreeSpaceReading(FreeSpaceReading reading);

    // With manual capture on, recorders started afterwards run no capture
    // thread; each tick captures one frame.
    static bool ManualCapture();
    static void SetManualCapture(bool manual);
};
