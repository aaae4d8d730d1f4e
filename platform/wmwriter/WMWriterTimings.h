#pragma once
// CPU time the writing thread spent in each stage, for the benchmarks.

#include <cstdint>

struct WMWriterTimings {
    int64_t conversionNs = 0; // colour conversion to YUV 4:2:0
    int64_t encodingNs = 0; // both encoders
    int64_t writingNs = 0; // muxing and file output
    int64_t videoFrames = 0;
    int64_t audioFrames = 0;
};

// CPU time of the calling thread, in nanoseconds.
int64_t ThreadCpuNs();
