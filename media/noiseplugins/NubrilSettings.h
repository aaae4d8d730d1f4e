#pragma once
// Nubril's ten settings (INI section "AdaptiveNoiseFilter"): the current
// values the host writes through the table's pointers, and the table itself.

#include "FilterPluginContract.h"

#include <cstdint>

struct NubrilSettings
{
    std::int32_t stability = 20;        // St
    std::int32_t fastMemoryAccess = 1;  // prefetching kernels
    std::int32_t noiseReduction = 35;   // N
    std::int32_t lockDot = 0;
    std::int32_t readout = 0;
    std::int32_t pinkDots = 0;
    std::int32_t motionMemory = 83;     // M, percent
    std::int32_t smoothingEnable = 0;
    std::int32_t smoothingPercent = 100; // Sm
};

constexpr int kNubrilSettingCount = 10;
