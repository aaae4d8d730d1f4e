#pragma once
// The video adjustment choices: eleven on/off filters and four colour
// sliders, as "videoconfig_file.txt" stores them and as the media client
// receives them. The file is outside input: states read as 0 or 1 and
// positions are clamped to their slider's range.

#include "AMFVariant.h"

#include <QString>

#include <array>

struct VideoFilterEntry
{
    int controlId;
    int filterIndex; // what the media client receives
    const char* key; // settings-file key and layout name
};

struct VideoSliderEntry
{
    int controlId;
    const char* key;
    int minimum;
    int maximum;
    int defaultPosition;
};

class VideoConfig
{
public:
    enum Slider : int { BRIGHTNESS = 0, CONTRAST = 1, SATURATION = 2, TONE = 3 };

    // In the dialog's member order (check boxes 1315, 1320, 1248, ...).
    static const std::array<VideoFilterEntry, 11>& Filters();
    // Brightness, contrast, saturation, tone.
    static const std::array<VideoSliderEntry, 4>& Sliders();
    // The filter keys in the file's order.
    static const std::array<const char*, 11>& FileOrder();

    // What the value edit beside a slider shows for a position.
    static QString ShownValue(Slider slider, int position);

    // The colour map for CRtmpClient::SetColorAdjust from the four shown texts.
    static AMFVariant ColorAdjust(const QString& tone, const QString& saturation, const QString& brightness,
                                  const QString& contrast);

    VideoConfig();
    // Null or not a map: false and the defaults stay. A missing key reads 0.
    bool FromVariant(const AMFVariant& value);
    // The 15 members in the file order.
    AMFVariant ToVariant() const;

    // By filter key; unknown keys read 0.
    int FilterState(const char* key) const;
    void SetFilterState(const char* key, int state);
    int SliderPosition(Slider slider) const { return m_sliders[slider]; }
    void SetSliderPosition(Slider slider, int position);
    void ResetSliders();

private:
    std::array<int, 11> m_filters{}; // by Filters() order
    std::array<int, 4> m_sliders{};
};
