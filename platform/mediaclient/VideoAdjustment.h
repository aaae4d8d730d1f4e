#pragma once
// What the video-adjustment dialog sets on the own picture: the eleven
// filters (indexes 0-10 of its table) and the colour map, as one libavfilter
// graph description. Values outside their ranges are clamped, unknown filter
// indexes ignored. Any thread may set; the capture threads read the
// description and rebuild their graphs when it changes.

#include <cstdint>
#include <mutex>
#include <string>

class AMFVariant;

class VideoAdjustment
{
public:
    static constexpr int kFilterCount = 11;

    struct ColorMap {
        double hue = 0;        // degrees, -180..180
        double saturation = 1; // 0..10
        double brightness = 0; // -255..255
        double contrast = 1;   // 0..10
        int inputLow = 0;      // levels 0..254
        int inputHigh = 255;   // inputLow + 1..255
        double gamma = 1;      // 0.1..10
    };

    // The filter of an index in the dialog's table ("Monochrome" 1, ...).
    static const char* FilterGraphOf(int index);
    // The map SetColorAdjust receives: {"fHue", "fSat", "fBright", "fCont",
    // "nInput_Low", "nInput_high", "fGamma"}; missing members keep the default.
    static ColorMap ColorMapOf(const AMFVariant& map);
    static ColorMap Clamped(ColorMap map);

    void EnableFilter(int index, bool on);
    void SetColorMap(const ColorMap& map);
    // "" when the picture goes through unchanged (no filter, identity colours).
    std::string Description() const;

private:
    mutable std::mutex m_mutex;
    uint32_t m_filters = 0; // bit i: filter i on
    ColorMap m_colors;
};
