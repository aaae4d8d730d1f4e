#pragma once
// The numbers a frame rate fixes for a recording: the capture period, the
// frame duration and the sound sample sizes (16-bit mono PCM at 16 kHz,
// pushed in packets of 320 bytes = 10 ms).

#include <cstdint>

struct RecordTiming {
    static constexpr int kMinFps = 1;
    static constexpr int kMaxFps = 100;
    static constexpr unsigned kPacketBytes = 320;
    static constexpr unsigned kBytesPerSecond = 32000;

    explicit RecordTiming(int fps);

    bool valid; // fps within 1..100: the sizes below divide 100 and 1000 by it
    int periodMs; // 1000 / fps
    uint64_t frameDuration; // periodMs in 100-ns units
    unsigned audioPacksThreshold; // 320-byte packets per sound sample: 100 / fps
    unsigned sampleBytes; // bytes per sound sample
    unsigned audioBufferBytes; // two samples' worth

    // Time of the sound that starts after so many bytes, in 100-ns units.
    static uint64_t AudioTime(uint64_t bytes) { return bytes * 10000000 / kBytesPerSecond; }
    // The capture clock's ticks to skip when a tick runs `late` ms after it was
    // due: none while it is at most one period behind, otherwise the whole periods
    // it is behind, so the next tick is due again within a period.
    static int64_t TicksToSkip(int64_t lateMs, int periodMs)
    {
        return periodMs > 0 && lateMs > periodMs ? lateMs / periodMs : 0;
    }
};
