#pragma once
// The noise plug-ins' own contract: the export GetFilterPluginInfo(CPU flags)
// returns the plug-in's static FilterPluginInfo; the host calls FilterProc
// with a FilterFrameInfo that holds the YUY2 picture history. On x86-64 the
// records keep the 32-bit layout's field order with native-width pointers and
// words; the offsets below are the ones a host compiles against.

#include <cstddef>
#include <cstdint>

struct FilterFrameInfo;

using FilterProcFunction = int (*)(FilterFrameInfo* frame);
using FilterPluginProcedure = void (*)();
using FilterSettingChange = void (*)();

struct FilterSetting
{
    const char* displayName;
    std::int32_t typeCode; // the host's
    std::uintptr_t hostWord;
    std::int32_t* value; // the current value; the plug-in only reads it
    std::int32_t defaultValue;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t step;
    std::int32_t divider;
    const void* list;
    const char* iniSection;
    const char* iniKey;
    FilterSettingChange change;
};

struct FilterPluginInfo
{
    std::int32_t size; // of this record
    std::int32_t version;
    std::int32_t number8;
    const char* name;
    const char* menuText;
    std::int32_t active; // host-owned
    std::int32_t flag24;
    FilterProcFunction filterProc;
    std::int32_t number32;
    std::int32_t flag36;
    FilterPluginProcedure start;
    FilterPluginProcedure exit;
    std::uintptr_t hostWord;
    std::int32_t settingCount;
    FilterSetting* settings;
    std::int32_t number60;
    std::int32_t number64;
    std::int32_t number68;
    std::uint32_t word72;
};

// One picture of the history.
struct FilterPicture
{
    std::uint8_t* data;
    std::int32_t flags;   // flags & 3: one field of an interlaced frame
    std::int32_t restart; // not 0: a new series starts here
};

struct FilterFrameInfo
{
    std::int32_t word0;
    FilterPicture* newest;
    FilterPicture* previous;
    FilterPicture* beforePrevious;
    std::int32_t words16[14];
    std::int32_t lineLength; // bytes of a line that are processed
    std::int32_t width;      // pixels
    std::int32_t word80;
    std::int32_t lines;
    std::int32_t words88[8];
    std::int32_t topLine;
    std::int32_t word124;
    std::int32_t bottomLine;
    std::int32_t pitch; // bytes from one line to the next
};

using GetFilterPluginInfoFunction = FilterPluginInfo* (*)(std::uint32_t cpuFlags);

// The offsets of the native records.
static_assert(offsetof(FilterSetting, value) == 24);
static_assert(offsetof(FilterSetting, iniKey) == 72);
static_assert(sizeof(FilterSetting) == 88);
static_assert(offsetof(FilterPluginInfo, name) == 16);
static_assert(offsetof(FilterPluginInfo, active) == 32);
static_assert(offsetof(FilterPluginInfo, filterProc) == 40);
static_assert(offsetof(FilterPluginInfo, start) == 56);
static_assert(offsetof(FilterPluginInfo, exit) == 64);
static_assert(offsetof(FilterPluginInfo, settingCount) == 80);
static_assert(offsetof(FilterPluginInfo, settings) == 88);
static_assert(offsetof(FilterPluginInfo, word72) == 108);
static_assert(sizeof(FilterPluginInfo) == 112);
static_assert(offsetof(FilterPicture, flags) == 8);
static_assert(offsetof(FilterPicture, restart) == 12);
static_assert(offsetof(FilterFrameInfo, newest) == 8);
static_assert(offsetof(FilterFrameInfo, previous) == 16);
static_assert(offsetof(FilterFrameInfo, beforePrevious) == 24);
static_assert(offsetof(FilterFrameInfo, lineLength) == 88);
static_assert(offsetof(FilterFrameInfo, width) == 92);
static_assert(offsetof(FilterFrameInfo, lines) == 100);
static_assert(offsetof(FilterFrameInfo, topLine) == 136);
static_assert(offsetof(FilterFrameInfo, bottomLine) == 144);
static_assert(offsetof(FilterFrameInfo, pitch) == 148);

constexpr int kFilterProcDone = 1000;

#define NOISE_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
