/*
 * Converts the device choices to and from their settings record. ToVariant writes each field,
 * while FromVariant starts from the struct's defaults and overwrites only what the record holds,
 * so both must use the same key strings. Camera sizes travel as a nested object keyed by camera
 * index in decimal text.
 */
#include "DeviceConfig.h"

#include <string>

AMFVariant DeviceConfig::ToVariant() const
{
    AMFVariant config = AMFVariant::MakeObject();
    config["cameraIndex"] = cameraIndex;
    config["videoSize"] = videoSize;
    config["videoFps"] = videoFps;
    config["ainIndex"] = ainIndex;
    config["aoutIndex"] = aoutIndex;
    config["m_bCheckAec"] = m_bCheckAec;
    config["m_bCheckAgc"] = m_bCheckAgc;
    config["bw"] = bw;
    config["m_nDeviceType"] = m_nDeviceType;
    config["m_nPort"] = m_nPort;
    config["m_bVideoPicture"] = m_bVideoPicture;
    config["m_PicturePath"] = m_PicturePath;
    // Taking the reference already creates the member, so without sizes it is written as null,
    // which AVSetting's merge takes as "keep the saved ones".
    AMFVariant& sizes = config["VideoSizeValue"];
    for (const auto& [camera, size] : videoSizeValue)
        sizes[std::to_string(camera)] = size;
    return config;
}

namespace {
// HasKey tells an absent key from a stored 0 or false: without "videoFps" the field stays at 10.
template <typename T>
void ReadIfPresent(const AMFVariant& config, const char* key, T& target)
{
    if (config.HasKey(key))
        target = static_cast<T>(config[key]);
}
} // namespace

DeviceConfig DeviceConfig::FromVariant(const AMFVariant& config)
{
    DeviceConfig device;
    ReadIfPresent(config, "cameraIndex", device.cameraIndex);
    ReadIfPresent(config, "videoSize", device.videoSize);
    ReadIfPresent(config, "videoFps", device.videoFps);
    ReadIfPresent(config, "ainIndex", device.ainIndex);
    ReadIfPresent(config, "aoutIndex", device.aoutIndex);
    ReadIfPresent(config, "m_bCheckAec", device.m_bCheckAec);
    ReadIfPresent(config, "m_bCheckAgc", device.m_bCheckAgc);
    ReadIfPresent(config, "bw", device.bw);
    ReadIfPresent(config, "m_nDeviceType", device.m_nDeviceType);
    ReadIfPresent(config, "m_nPort", device.m_nPort);
    ReadIfPresent(config, "m_bVideoPicture", device.m_bVideoPicture);
    if (config.HasKey("m_PicturePath"))
        device.m_PicturePath = config["m_PicturePath"].AsString();
    for (const auto& [key, size] : config["VideoSizeValue"]) {
        // Keys are camera indices in decimal; anything else is not ours.
        if (key.empty() || key.size() > 4 || key.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Four digits give at most 9999, so stoi cannot overflow. "1" and "01" name the same
        // camera; the one read later wins.
        device.videoSizeValue[std::stoi(key)] = size.AsInt();
    }
    return device;
}
