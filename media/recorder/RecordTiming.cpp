/*
 * Derives a recording's sizes by whole-number division: 30 fps gives 33 ms, 330000 units, 3
 * packets, 960 and 1920 bytes.
 */
#include "RecordTiming.h"

RecordTiming::RecordTiming(int fps)
    : valid(fps >= kMinFps && fps <= kMaxFps)
    , periodMs(valid ? 1000 / fps : 0)
    , frameDuration(static_cast<uint64_t>(periodMs) * 10000)
    , audioPacksThreshold(valid ? 100u / static_cast<unsigned>(fps) : 0)
    , sampleBytes(kPacketBytes * audioPacksThreshold)
    , audioBufferBytes(2 * kPacketBytes * audioPacksThreshold)
{
}
