#pragma once
// "av_setting.txt": {"Config1": device config, "Config2": {"bTcp": bool}}.
// A save merges into what is stored, so settings this run did not touch (the
// transport, per-camera sizes of cameras not shown now) survive.

#include "AMFVariant.h"
#include "ProfileStore.h"

class AVSetting
{
public:
    // The stored record; null when nothing (or nothing sound) is stored.
    static AMFVariant Load(const ProfileStore& store, ProfileStatus* status = nullptr);

    // `update` over `saved`: members of "Config1"/"Config2" present in the
    // update replace the saved ones, absent ones stay; "VideoSizeValue"
    // merges camera by camera and a null one in the update changes nothing.
    // Keys the update holds outside the two configs replace too.
    static AMFVariant Merge(const AMFVariant& saved, const AMFVariant& update);

    // Load, Merge, Save. A damaged stored file is replaced by the update alone.
    static ProfileStatus SaveMerged(const ProfileStore& store, const AMFVariant& update);

    // {"bTcp": tcp}, the transport page's record.
    static AMFVariant MakeTransportConfig(bool tcp);
};
