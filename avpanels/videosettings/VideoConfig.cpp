/*
 * Converts the adjustment choices between the stored map, the bounded states and positions held in
 * memory, and the texts and colour map derived from them. Constant tables drive the work: a filter
 * state lives at its row in kFilters, a position at its Slider value. FromVariant stores through
 * the setters, so loaded values meet the same limits as values set directly.
 */
#include "VideoConfig.h"

#include <algorithm>
#include <cstring>

namespace {

// The row, not filterIndex, is the slot in m_filters: "TransverseInhibiton" is row 2 but index 3.
// Keys are matched by exact spelling, so a changed key would make states already stored under the
// old one read 0.
const std::array<VideoFilterEntry, 11> kFilters = {{
    {1315, 0, "AdaptiveNoise"},
    {1320, 1, "Monochrome"},
    {1248, 3, "TransverseInhibiton"},
    {1321, 2, "Negative"},
    {1316, 5, "GradientNoise"},
    {1322, 4, "Brightness"},
    {1317, 10, "StrongNoise"},
    {1323, 6, "FlipHorizontal"},
    {1318, 8, "ImageEnhancement"},
    {1324, 7, "FilpVertical"},
    {1319, 9, "EdgeEnhancement"},
}};

// Rows must stay in the order of the Slider enum, whose values index this table directly.
const std::array<VideoSliderEntry, 4> kSliders = {{
    {1327, "Slider_Brightness", 0, 511, 256},
    {1326, "Slider_Contrast", 0, 200, 100},
    {1325, "Slider_Saturation", 0, 200, 100},
    {1328, "Slider_Tone", 0, 361, 181},
}};

const std::array<const char*, 11> kFileOrder = {
    "AdaptiveNoise",  "Monochrome",     "TransverseInhibiton", "Negative",         "GradientNoise",
    "Brightness",     "StrongNoise",    "FlipHorizontal",      "ImageEnhancement", "FilpVertical",
    "EdgeEnhancement",
};

int FilterSlot(const char* key)
{
    for (size_t i = 0; i < kFilters.size(); ++i)
        if (std::strcmp(kFilters[i].key, key) == 0)
            return static_cast<int>(i);
    return -1;
}

// 0..100 is 0.00..1.00; above, each step adds 0.09 up to 10.00.
QString RatioText(int position)
{
    float value;
    if (position <= 100)
        value = static_cast<float>(position) / 100.0f;
    else
        value = static_cast<float>(position - 100) * 9.0f / 100.0f + 1.0f;
    return QString::asprintf("%0.2lf", static_cast<double>(value));
}

} // namespace

const std::array<VideoFilterEntry, 11>& VideoConfig::Filters()
{
    return kFilters;
}

const std::array<VideoSliderEntry, 4>& VideoConfig::Sliders()
{
    return kSliders;
}

const std::array<const char*, 11>& VideoConfig::FileOrder()
{
    return kFileOrder;
}

QString VideoConfig::ShownValue(Slider slider, int position)
{
    switch (slider) {
    case BRIGHTNESS:
        // Two neighbouring positions show 0, which keeps both halves equal: 0 gives -255, 255 and
        // 256 give 0, 511 gives 255.
        return QString::number(position >= 256 ? position - 256 : position - 255);
    case TONE:
        return QString::number(position >= 181 ? position - 181 : position - 180);
    case CONTRAST:
    case SATURATION:
        return RatioText(position);
    }
    return QString();
}

// All four parameters are strings, so swapped arguments still compile. Text that is no number
// becomes 0.
AMFVariant VideoConfig::ColorAdjust(const QString& tone, const QString& saturation, const QString& brightness,
                                    const QString& contrast)
{
    AMFVariant map = AMFVariant::MakeObject();
    map["fHue"] = AMFVariant(tone.toDouble());
    map["fSat"] = AMFVariant(saturation.toDouble());
    map["fBright"] = AMFVariant(brightness.toDouble());
    map["fCont"] = AMFVariant(contrast.toDouble());
    map["nInput_Low"] = AMFVariant(int32_t(0));
    map["nInput_high"] = AMFVariant(int32_t(255));
    map["fGamma"] = AMFVariant(1.0);
    return map;
}

VideoConfig::VideoConfig()
{
    ResetSliders();
}

void VideoConfig::ResetSliders()
{
    for (size_t i = 0; i < kSliders.size(); ++i)
        m_sliders[i] = kSliders[i].defaultPosition;
}

int VideoConfig::FilterState(const char* key) const
{
    const int slot = FilterSlot(key);
    return slot < 0 ? 0 : m_filters[static_cast<size_t>(slot)];
}

void VideoConfig::SetFilterState(const char* key, int state)
{
    const int slot = FilterSlot(key);
    // Only exactly 1 counts as on. Qt::Checked is 2 and would be stored as 0, so callers must pass
    // 1.
    if (slot >= 0)
        m_filters[static_cast<size_t>(slot)] = state == 1 ? 1 : 0;
}

void VideoConfig::SetSliderPosition(Slider slider, int position)
{
    const VideoSliderEntry& entry = kSliders[slider];
    m_sliders[slider] = std::clamp(position, entry.minimum, entry.maximum);
}

bool VideoConfig::FromVariant(const AMFVariant& value)
{
    // Returns before anything is changed, so a rejected value leaves the current choices as they
    // were.
    if (value.Type() != VT_Object || value.IsArray())
        return false;
    for (const char* key : kFileOrder) {
        const AMFVariant& item = value[key];
        // Anything but a plain 1 reads as unchecked.
        SetFilterState(key, item.IsNumber() && item.AsDouble() == 1.0 ? 1 : 0);
    }
    for (size_t i = 0; i < kSliders.size(); ++i) {
        const AMFVariant& item = value[kSliders[i].key];
        int position = 0;
        if (item.IsNumber()) {
            // Limits the number before the cast, since converting a double beyond int's range is
            // undefined. 1e300 becomes 1e9 here and then the slider's maximum.
            const double number = std::clamp(item.AsDouble(), -1e9, 1e9);
            position = static_cast<int>(number);
        }
        // A missing or non-numeric position arrives as 0, which is the slider's minimum and not
        // its default.
        SetSliderPosition(static_cast<Slider>(i), position);
    }
    return true;
}

AMFVariant VideoConfig::ToVariant() const
{
    AMFVariant map = AMFVariant::MakeObject();
    for (const char* key : kFileOrder)
        map[key] = AMFVariant(int32_t(FilterState(key)));
    for (size_t i = 0; i < kSliders.size(); ++i)
        map[kSliders[i].key] = AMFVariant(int32_t(m_sliders[i]));
    return map;
}
