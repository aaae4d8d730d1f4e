/*
 * Keeps the chosen filters as a bit mask and the colour map as clamped numbers, and turns both
 * into one comma-separated libavfilter description. The setters and Description share the two
 * fields under m_mutex. ColorMapOf only converts a received map; its result takes effect once it
 * is passed to SetColorMap.
 */
#include "VideoAdjustment.h"

#include "AMFVariant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Filter index to libavfilter graph, in the dialog's table order.
struct Filter {
    const char* key;
    const char* graph;
};
// The position is both the index callers pass and the bit in m_filters, so reordering entries
// changes what an index switches on. A list shorter than kFilterCount would still compile and
// leave null graphs, which Description must not meet.
constexpr Filter kFilters[VideoAdjustment::kFilterCount] = {
    {"AdaptiveNoise", "hqdn3d=3:2:4:3"},                        // light, motion-adaptive noise reduction
    {"Monochrome", "hue=s=0"},                                  // chroma flat: grey
    {"Negative", "negate"},
    {"TransverseInhibiton", "unsharp=9:9:0.6:9:9:0"},           // lateral inhibition: wide, soft contrast of edges
    {"Brightness", "eq=brightness=0.12"},
    {"GradientNoise", "gradfun=1.5:16"},                        // smooths banding in gradients
    {"FlipHorizontal", "hflip"},
    {"FilpVertical", "vflip"},
    {"ImageEnhancement", "eq=contrast=1.15:saturation=1.25"},
    {"EdgeEnhancement", "unsharp=3:3:1.2:3:3:0.4"},
    {"StrongNoise", "hqdn3d=8:6:12:9"},                         // strong noise reduction
};

double Member(const AMFVariant& map, const char* key, double fallback)
{
    return map.HasKey(key) ? map[key].AsDouble() : fallback;
}

bool Same(double a, double b) { return std::fabs(a - b) < 1e-9; }

} // namespace

const char* VideoAdjustment::FilterGraphOf(int index)
{
    return index >= 0 && index < kFilterCount ? kFilters[index].graph : nullptr;
}

VideoAdjustment::ColorMap VideoAdjustment::ColorMapOf(const AMFVariant& map)
{
    // Starts from the defaults, so each absent member falls back to the value already in its
    // field.
    ColorMap colors;
    colors.hue = Member(map, "fHue", colors.hue);
    colors.saturation = Member(map, "fSat", colors.saturation);
    colors.brightness = Member(map, "fBright", colors.brightness);
    colors.contrast = Member(map, "fCont", colors.contrast);
    colors.inputLow = int(Member(map, "nInput_Low", colors.inputLow));
    colors.inputHigh = int(Member(map, "nInput_high", colors.inputHigh));
    colors.gamma = Member(map, "fGamma", colors.gamma);
    return Clamped(colors);
}

VideoAdjustment::ColorMap VideoAdjustment::Clamped(ColorMap map)
{
    // NaN becomes the default rather than poisoning the graph.
    auto clamp = [](double value, double low, double high, double fallback) {
        return std::isnan(value) ? fallback : std::clamp(value, low, high);
    };
    map.hue = clamp(map.hue, -180, 180, 0);
    map.saturation = clamp(map.saturation, 0, 10, 1);
    map.brightness = clamp(map.brightness, -255, 255, 0);
    map.contrast = clamp(map.contrast, 0, 10, 1);
    map.gamma = clamp(map.gamma, 0.1, 10, 1);
    // The low level is settled first because the high one depends on it. Its limit of 254 leaves
    // room above: low 300 and high 100 become 254 and 255, and std::clamp never gets a lower bound
    // above its upper one.
    map.inputLow = std::clamp(map.inputLow, 0, 254);
    map.inputHigh = std::clamp(map.inputHigh, map.inputLow + 1, 255);
    return map;
}

void VideoAdjustment::EnableFilter(int index, bool on)
{
    // Besides ignoring unknown filters, this keeps the shift count valid.
    if (index < 0 || index >= kFilterCount) return;
    std::lock_guard lock(m_mutex);
    if (on)
        m_filters |= 1u << index;
    else
        m_filters &= ~(1u << index);
}

void VideoAdjustment::SetColorMap(const ColorMap& map)
{
    std::lock_guard lock(m_mutex);
    m_colors = Clamped(map);
}

std::string VideoAdjustment::Description() const
{
    uint32_t filters;
    ColorMap c;
    {
        // Copies both fields under one lock, so the text is built from a matching pair without
        // holding up the setters.
        std::lock_guard lock(m_mutex);
        filters = m_filters;
        c = m_colors;
    }
    std::string graph;
    auto add = [&graph](const std::string& part) {
        if (!graph.empty()) graph += ',';
        graph += part;
    };
    // Filters run in series in table order, whatever order they were switched on in, and the
    // colour steps follow them. With filter 1 on and brightness 51 the result is
    // "hue=s=0,eq=brightness=0.2000:contrast=1.000:gamma=1.000".
    for (int i = 0; i < kFilterCount; ++i)
        if ((filters >> i) & 1u) add(kFilters[i].graph);
    // Only what differs from the identity, so the default map changes no pixel.
    char part[256];
    if (!Same(c.hue, 0) || !Same(c.saturation, 1)) {
        std::snprintf(part, sizeof part, "hue=h=%.3f:s=%.3f", c.hue, c.saturation);
        add(part);
    }
    if (!Same(c.brightness, 0) || !Same(c.contrast, 1) || !Same(c.gamma, 1)) {
        // The eq filter takes brightness from -1 to 1, hence the division by 255.
        std::snprintf(part, sizeof part, "eq=brightness=%.4f:contrast=%.3f:gamma=%.3f", c.brightness / 255.0,
                      c.contrast, c.gamma);
        add(part);
    }
    if (c.inputLow != 0 || c.inputHigh != 255) {
        // colorlevels wants fractions of full scale, so a low level of 51 is written as 0.2000 for
        // all three channels.
        const double low = c.inputLow / 255.0, high = c.inputHigh / 255.0;
        std::snprintf(part, sizeof part,
                      "colorlevels=rimin=%.4f:gimin=%.4f:bimin=%.4f:rimax=%.4f:gimax=%.4f:bimax=%.4f", low, low, low,
                      high, high, high);
        add(part);
    }
    return graph;
}
