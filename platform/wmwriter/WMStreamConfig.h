#pragma once
// One numbered stream of a writer profile.

#include <cstdint>
#include <string>

enum class WMStreamKind { Video, Audio };

struct WMStreamConfig {
    WMStreamKind kind = WMStreamKind::Video;
    int streamNumber = 0;
    std::string name;
    int bitrate = 0; // bit/s; nominal when vbr is on
    bool vbr = false; // quality-based variable rate
    int vbrQuality = 100; // 0-100
    int quality = 100; // smoothness against sharpness; kept for the profile
    int width = 0;
    int height = 0;
    int fps = 0;
    int64_t maxKeyFrameSpacing = 0; // 100-ns units
    int samplesPerSecond = 0;
    int channels = 0;
};
