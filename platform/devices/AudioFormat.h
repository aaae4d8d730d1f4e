#pragma once
// The one sample format inside the media client: 16 kHz mono signed 16-bit,
// in 20 ms frames. Speex wideband works at this rate, the echo canceller and
// noise suppressor want equal frames on both sides, and every decoded stream
// is converted to it before mixing.

#include <cstddef>

namespace AudioFormat {
constexpr int kSampleRate = 16000;
constexpr int kFrameMs = 20;
constexpr int kFrameSamples = kSampleRate * kFrameMs / 1000; // 320
constexpr size_t SamplesOfMs(int ms) { return size_t(kSampleRate) * size_t(ms) / 1000; }
} // namespace AudioFormat
