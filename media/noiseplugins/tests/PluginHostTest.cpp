// A host of the plug-ins' own contract: it loads libNubril.so and
// libSorvent.so, asks for their records with CPU flags, reads and writes the
// settings through their pointers, and feeds them a picture history.
#include "FilterPluginContract.h"
#include "TestPictures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

// Loads a library from the directory named by TESSALY_BIN_DIR and returns its entry point, or null
// when loading fails. The handle is never closed, and a repeated dlopen gives the library already
// loaded, so the tests of one process share its record and settings.
GetFilterPluginInfoFunction Entry(const char* library)
{
    const QString path = QDir(qEnvironmentVariable("TESSALY_BIN_DIR")).absoluteFilePath(QString::fromLatin1(library));
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    // Neither plug-in offers the post-filter's entry: the two contracts do not meet.
    EXPECT_EQ(dlsym(handle, "GetPPFilterPluginInfo"), nullptr);
    return reinterpret_cast<GetFilterPluginInfoFunction>(dlsym(handle, "GetFilterPluginInfo"));
}

// Either of the bits 0x200 and 0x2000 is enough. 0xFFFFDDFF has all other bits set and must still
// be refused, so no other flag may count.
TEST(PluginHostTest, NubrilNeedsTheIntegerSimdFlags)
{
    GetFilterPluginInfoFunction get = Entry("libNubril.so");
    ASSERT_NE(get, nullptr);
    struct Case
    {
        std::uint32_t flags;
        bool given;
    } const cases[] = {{0, false}, {0x100, false}, {0xFFFFDDFF, false}, {0x200, true}, {0x2000, true}, {0x2200, true}};
    for (const Case& c : cases) {
        FilterPluginInfo* info = get(c.flags);
        EXPECT_EQ(info != nullptr, c.given) << std::hex << c.flags;
        if (info) {
            EXPECT_NE(info->filterProc, nullptr);
            get(0); // the record stays, its procedure goes
            // `info` points to a record inside the library, so the second call is visible through
            // the old pointer. A later test has to ask again with a good flag to get the procedure
            // back.
            EXPECT_EQ(info->filterProc, nullptr);
        }
    }
}

TEST(PluginHostTest, RecordsHoldTheirValues)
{
    // Sorvent is asked with no flags at all, because it only stores them and gives its record in
    // any case.
    FilterPluginInfo* nubril = Entry("libNubril.so")(0x2000);
    FilterPluginInfo* sorvent = Entry("libSorvent.so")(0);
    ASSERT_NE(nubril, nullptr);
    ASSERT_NE(sorvent, nullptr);
    struct Row
    {
        FilterPluginInfo* info;
        const char* name;
        const char* menu;
        int number32, settings, number60;
        std::uint32_t word72;
    } const rows[] = {
        {nubril, "Adaptive Noise Filter", "Noise Reduction (Adaptive)", 0, 10, 39, 0x20005},
        {sorvent, "New Gradual Noise Filter", "Noise Reduction (New Gradual)", 1004, 0, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.info->size, static_cast<int>(sizeof(FilterPluginInfo)));
        EXPECT_EQ(r.info->version, 3);
        EXPECT_EQ(r.info->number8, 400);
        EXPECT_STREQ(r.info->name, r.name);
        EXPECT_STREQ(r.info->menuText, r.menu);
        EXPECT_EQ(r.info->active, 0);
        // The fields named by a number are compared as plain values, so an added or reordered
        // member of the record shows up here.
        EXPECT_EQ(r.info->flag24, 1);
        EXPECT_NE(r.info->filterProc, nullptr);
        EXPECT_EQ(r.info->number32, r.number32);
        EXPECT_EQ(r.info->flag36, 0);
        EXPECT_NE(r.info->exit, nullptr);
        EXPECT_EQ(r.info->hostWord, 0u);
        EXPECT_EQ(r.info->settingCount, r.settings);
        EXPECT_EQ(r.info->number60, r.number60);
        EXPECT_EQ(r.info->number64, 1);
        EXPECT_EQ(r.info->number68, 3);
        EXPECT_EQ(r.info->word72, r.word72);
    }
    // start may be null while exit is set in both records, so a host has to test start before it
    // calls it.
    EXPECT_EQ(nubril->start, nullptr);
    EXPECT_NE(sorvent->start, nullptr);
    EXPECT_EQ(sorvent->settings, nullptr);
    sorvent->start();
    sorvent->exit();
}

// The order of the rows counts as well as their content: other code reaches a setting by its
// index, such as 8 for the smoothing switch.
TEST(PluginHostTest, NubrilSettingsTable)
{
    FilterPluginInfo* info = Entry("libNubril.so")(0x200);
    ASSERT_NE(info, nullptr);
    struct Row
    {
        const char* name;
        const char* key;
        int type, def, min, max;
    } const rows[] = {
        {"Stability", "AStability", 4, 20, -100, 100},
        {"Fast Memory Access", "UsePrefetching", 1, 1, 0, 1},
        {"Noise Reduction", "AdaptiveNoiseReduction", 4, 35, 0, 200},
        {"Lock Dot", "LockDot", 1, 0, 0, 1},
        {"Readout", "Readout", 1, 0, 0, 1},
        {"Adaptive Noise Filter", "ActivateANoiseFilter", 1, 0, 0, 1},
        {"Pink Dots", "APinkIndicator", 0, 0, 0, 1},
        {"Motion Memory (Percent)", "MotionSharing", 0, 83, 0, 99},
        {"Spatial Smoothing (Enable)", "AdaptiveDoSmoothing", 1, 0, 0, 1},
        {"Spatial Smoothing (Percent)", "AdaptiveSmoothing", 4, 100, 0, 400},
    };
    ASSERT_EQ(info->settingCount, 10);
    for (int i = 0; i < 10; ++i) {
        const FilterSetting& s = info->settings[i];
        EXPECT_STREQ(s.displayName, rows[i].name);
        EXPECT_STREQ(s.iniKey, rows[i].key);
        EXPECT_STREQ(s.iniSection, "AdaptiveNoiseFilter");
        EXPECT_EQ(s.typeCode, rows[i].type);
        EXPECT_EQ(s.defaultValue, rows[i].def);
        // Reads the live value through the pointer, so it equals the default only while no other
        // test has left a setting changed.
        EXPECT_EQ(*s.value, rows[i].def) << s.displayName;
        EXPECT_EQ(s.minimum, rows[i].min);
        EXPECT_EQ(s.maximum, rows[i].max);
        EXPECT_EQ(s.step, 1);
        EXPECT_EQ(s.divider, 1);
        EXPECT_EQ(s.list, nullptr);
        EXPECT_EQ(s.change, nullptr);
    }
    // The active flag is the record's own word.
    EXPECT_EQ(info->settings[5].value, &info->active);
}

// A flag in the low two bits selects the picture two back. The still picture goes into the slot
// the rule names and a different one into the other, so a wrong choice would change the output.
TEST(PluginHostTest, FieldsTakeTheReferenceTwoPicturesBack)
{
    FilterPluginInfo* info = Entry("libSorvent.so")(0);
    constexpr int pitch = 64, lines = 9;
    const Bytes still = MakePicture(pitch, lines, 8, 0, 1);
    for (int flags : {0, 1, 2, 3}) {
        History history(pitch, lines, pitch, pitch / 2);
        history.Set(0, still);
        history.Set(flags & 3 ? 2 : 1, still);                       // the reference the rule names
        history.Set(flags & 3 ? 1 : 2, MakePicture(pitch, lines, 30, 40, 2)); // the other one
        history.entries[0].flags = flags;
        EXPECT_EQ(info->filterProc(&history.frame), 1000);
        // Equal pictures have zero differences, so the sums, weights and steps are all 0.
        EXPECT_EQ(history.pictures[0], still) << flags; // a still picture stays as it is
    }
    // Missing pictures: nothing happens.
    History empty(pitch, lines, pitch, pitch / 2);
    // Flags of 0 would select the previous picture, which is now missing. The procedure still
    // returns 1000, its normal result.
    empty.frame.previous = nullptr;
    EXPECT_EQ(info->filterProc(&empty.frame), 1000);
    empty.frame.newest = nullptr;
    EXPECT_EQ(info->filterProc(&empty.frame), 1000);
}

// Each run builds a new history from the same pictures and restarts the estimate, so the smoothing
// switch is the intended difference between the first two results. The last line puts the switch
// back to 0 for other tests in the process.
TEST(PluginHostTest, NubrilRunsThroughSettingsRestartAndExit)
{
    FilterPluginInfo* info = Entry("libNubril.so")(0x2000);
    ASSERT_NE(info, nullptr);
    constexpr int pitch = 96, lines = 16;
    auto run = [&](int smoothing, int restart) {
        *info->settings[8].value = smoothing;
        History history(pitch, lines, pitch, pitch / 2);
        history.Set(0, MakePicture(pitch, lines, 24, 6, 3));
        history.Set(1, MakePicture(pitch, lines, 16, 6, 4));
        history.entries[0].restart = restart;
        EXPECT_EQ(info->filterProc(&history.frame), 1000);
        // Returned as a copy, since the history ends with the call.
        return history.pictures[0];
    };
    const Bytes plain = run(0, 1);
    const Bytes smooth = run(1, 1);
    EXPECT_NE(plain, smooth); // the smoothing setting, read through its pointer, took effect
    info->exit(); // blocks freed, made again for the next picture
    // Only the size is compared: the point is that the filter runs again after exit.
    EXPECT_EQ(run(0, 1).size(), plain.size());
    *info->settings[8].value = 0;
}

} // namespace
