#pragma once
// One queued sample: its bytes, its time (100-ns units) and the writer input
// (0 video, 1 sound).

#include "WMSampleBuffer.h"

#include <cstdint>
#include <memory>

struct RecordSample {
    std::unique_ptr<WMSampleBuffer> buffer;
    uint64_t time = 0;
    uint32_t input = 0;
};
