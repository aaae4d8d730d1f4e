/*
 * Updates the stored audio and video settings without losing what a run did not change. SaveMerged
 * drives this: Load supplies the old record, Merge lays the update over it, and the store writes
 * the whole result back. The two configs are combined member by member through MergeConfig, while
 * another top-level key is replaced outright.
 */
#include "AVSetting.h"

#include "MeetingConstants.h"

namespace {
const char* const kConfigs[] = {"Config1", "Config2"};

// Members of update over those of saved; a null "VideoSizeValue" in the
// update means "no sizes applied this run" and keeps the saved ones.
void MergeConfig(AMFVariant& target, const AMFVariant& update)
{
    // A config that is not an object, such as null, leaves the saved one as it was.
    if (update.Type() != VT_Object)
        return;
    if (target.Type() != VT_Object)
        target = AMFVariant::MakeObject();
    for (const auto& [key, value] : update) {
        if (key == "VideoSizeValue") {
            if (value.Type() != VT_Object)
                continue;
            AMFVariant& sizes = target[key];
            // With {"0": 3, "1": 5} saved and {"0": 4} in the update, the result is {"0": 4, "1":
            // 5}.
            if (sizes.Type() != VT_Object)
                sizes = AMFVariant::MakeObject();
            for (const auto& [camera, size] : value)
                sizes[camera] = size;
            continue;
        }
        target[key] = value;
    }
}
} // namespace

AMFVariant AVSetting::Load(const ProfileStore& store, ProfileStatus* status)
{
    AMFVariant record;
    const ProfileStatus result = store.LoadRecord(g_strAvSettingFile, record);
    if (status)
        *status = result;
    return record;
}

AMFVariant AVSetting::Merge(const AMFVariant& saved, const AMFVariant& update)
{
    AMFVariant merged = saved.Type() == VT_Object ? saved : AMFVariant::MakeObject();
    for (const auto& [key, value] : update) {
        bool isConfig = false;
        for (const char* config : kConfigs)
            isConfig = isConfig || key == config;
        if (isConfig)
            MergeConfig(merged[key], value);
        else
            merged[key] = value;
    }
    return merged;
}

ProfileStatus AVSetting::SaveMerged(const ProfileStore& store, const AMFVariant& update)
{
    // The load status is not needed: a failed load gives null, which Merge treats as an empty
    // record, so a first save takes the same path.
    return store.Save(g_strAvSettingFile, Merge(Load(store), update));
}

AMFVariant AVSetting::MakeTransportConfig(bool tcp)
{
    AMFVariant config = AMFVariant::MakeObject();
    config["bTcp"] = tcp;
    return config;
}
