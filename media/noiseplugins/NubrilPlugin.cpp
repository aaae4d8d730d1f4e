// libNubril.so: the adaptive noise-reduction plug-in, with its record and
// settings table over the one process-wide filter.
#include "FilterPluginContract.h"
#include "NubrilFilter.h"

namespace {

NubrilFilter g_filter;

int FilterProc(FilterFrameInfo* frame)
{
    return g_filter.Process(frame);
}

void Exit()
{
    g_filter.FreeBlocks();
}

// The record comes first: row 5's value is its active flag.
extern FilterSetting g_settings[kNubrilSettingCount];

FilterPluginInfo g_info = {
    sizeof(FilterPluginInfo), 3, 400, "Adaptive Noise Filter", "Noise Reduction (Adaptive)",
    0, 1, nullptr, 0, 0, nullptr, &Exit, 0, kNubrilSettingCount, g_settings, 39, 1, 3, 0x20005,
};

constexpr const char* kSection = "AdaptiveNoiseFilter";

FilterSetting g_settings[kNubrilSettingCount] = {
    {"Stability", 4, 0, &g_filter.settings.stability, 20, -100, 100, 1, 1, nullptr, kSection, "AStability", nullptr},
    {"Fast Memory Access", 1, 0, &g_filter.settings.fastMemoryAccess, 1, 0, 1, 1, 1, nullptr, kSection, "UsePrefetching", nullptr},
    {"Noise Reduction", 4, 0, &g_filter.settings.noiseReduction, 35, 0, 200, 1, 1, nullptr, kSection, "AdaptiveNoiseReduction", nullptr},
    {"Lock Dot", 1, 0, &g_filter.settings.lockDot, 0, 0, 1, 1, 1, nullptr, kSection, "LockDot", nullptr},
    {"Readout", 1, 0, &g_filter.settings.readout, 0, 0, 1, 1, 1, nullptr, kSection, "Readout", nullptr},
    {"Adaptive Noise Filter", 1, 0, &g_info.active, 0, 0, 1, 1, 1, nullptr, kSection, "ActivateANoiseFilter", nullptr},
    {"Pink Dots", 0, 0, &g_filter.settings.pinkDots, 0, 0, 1, 1, 1, nullptr, kSection, "APinkIndicator", nullptr},
    {"Motion Memory (Percent)", 0, 0, &g_filter.settings.motionMemory, 83, 0, 99, 1, 1, nullptr, kSection, "MotionSharing", nullptr},
    {"Spatial Smoothing (Enable)", 1, 0, &g_filter.settings.smoothingEnable, 0, 0, 1, 1, 1, nullptr, kSection, "AdaptiveDoSmoothing", nullptr},
    {"Spatial Smoothing (Percent)", 4, 0, &g_filter.settings.smoothingPercent, 100, 0, 400, 1, 1, nullptr, kSection, "AdaptiveSmoothing", nullptr},
};

} // namespace

// The kernels need the integer SIMD extensions the host reports in bit 0x200 or 0x2000.
NOISE_PLUGIN_EXPORT FilterPluginInfo* GetFilterPluginInfo(std::uint32_t cpuFlags)
{
    if (cpuFlags & 0x2200) {
        g_info.filterProc = &FilterProc;
        return &g_info;
    }
    g_info.filterProc = nullptr;
    return nullptr;
}
