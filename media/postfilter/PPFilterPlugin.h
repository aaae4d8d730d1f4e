#pragma once
// The frame plug-in contract of the post-processing filter: a library exports
// "GetPPFilterPluginInfo" (no arguments) returning its record, or null for
// none. The record keeps the 32-bit layout's field order with native-width
// words and pointers.

#include <cstddef>
#include <cstdint>

// Called once per frame: the source Y plane (planar 4:2:0, luma line = width,
// the chroma planes following in the input's order), the filter's plug-in
// output buffer (width × height × 2 bytes) to fill in planar 4:2:0 layout,
// height, width, two words the filter leaves 0, and the record's user data.
// The result is not used.
using PPFilterProc = std::intptr_t (*)(const std::uint8_t* source, std::uint8_t* output, std::intptr_t height,
                                       std::intptr_t width, std::intptr_t unset1, std::intptr_t unset2,
                                       std::uintptr_t userData);

struct PPFilterPluginInfo
{
    std::uintptr_t reserved; // not read by the filter
    std::uintptr_t userData;
    PPFilterProc proc;
};
static_assert(offsetof(PPFilterPluginInfo, userData) == sizeof(void*));
static_assert(offsetof(PPFilterPluginInfo, proc) == 2 * sizeof(void*));

using GetPPFilterPluginInfoFunction = PPFilterPluginInfo* (*)();

constexpr const char* kPPFilterPluginEntry = "GetPPFilterPluginInfo";
