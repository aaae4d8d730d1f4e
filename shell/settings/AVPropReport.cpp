/*
 * Converts a device report to and from the variant that travels between clients. Both directions
 * use the same member names, so a name changed in one must be changed in the other. Cameras travel
 * as objects with a "DeviceName", audio devices as plain texts, and reading goes through ReadTexts
 * for both.
 */
#include "AVPropReport.h"

#include <algorithm>

namespace {
AMFVariant TextArray(const std::vector<std::string>& texts)
{
    AMFVariant array = AMFVariant::MakeArray();
    for (const std::string& text : texts)
        array.PushToArray(AMFVariant(text));
    return array;
}

// With a member name it reads that member of each element, otherwise the element itself. Anything
// but an array gives an empty list, and a list of 100 entries is cut to its first 64.
std::vector<std::string> ReadTexts(const AMFVariant& array, const char* member = nullptr)
{
    std::vector<std::string> texts;
    if (!array.IsArray())
        return texts;
    const size_t count = std::min(array.MapSize(), AVPropReport::kMaxListEntries);
    for (size_t i = 0; i < count; ++i)
        texts.push_back(member ? array[i][member].AsString() : array[i].AsString());
    return texts;
}
} // namespace

AMFVariant AVPropReport::ToVariant() const
{
    AMFVariant payload = AMFVariant::MakeObject();
    AMFVariant& cameras = payload["camList"];
    // Makes the member an array before the loop, so a report without cameras still sends an empty
    // list.
    cameras.IsArray(true);
    for (const std::string& name : camList) {
        AMFVariant camera = AMFVariant::MakeObject();
        camera["DeviceName"] = name;
        cameras.PushToArray(std::move(camera));
    }
    payload["camName"] = camName;
    payload["camIndex"] = camIndex;
    payload["VideoSize"] = VideoSize;
    payload["VideoFps"] = VideoFps;
    payload["bandWidth"] = bandWidth;
    payload["quality"] = quality;
    payload["AInList"] = TextArray(AInList);
    payload["AOutList"] = TextArray(AOutList);
    payload["AInName"] = AInName;
    payload["AOutName"] = AOutName;
    payload["agc"] = agc;
    payload["aec"] = aec;
    return payload;
}

AVPropReport AVPropReport::FromVariant(const AMFVariant& payload)
{
    AVPropReport report;
    report.camList = ReadTexts(payload["camList"], "DeviceName");
    report.camName = payload["camName"].AsString();
    // A missing index must read as -1, because 0 would point at the first camera.
    report.camIndex = payload.HasKey("camIndex") ? payload["camIndex"].AsInt() : -1;
    report.VideoSize = payload["VideoSize"].AsUInt();
    report.VideoFps = payload["VideoFps"].AsUInt();
    report.bandWidth = payload["bandWidth"].AsUInt();
    report.quality = payload["quality"].AsUInt();
    report.AInList = ReadTexts(payload["AInList"]);
    report.AOutList = ReadTexts(payload["AOutList"]);
    report.AInName = payload["AInName"].AsString();
    report.AOutName = payload["AOutName"].AsString();
    report.agc = payload["agc"].AsBool();
    report.aec = payload["aec"].AsBool();
    return report;
}
