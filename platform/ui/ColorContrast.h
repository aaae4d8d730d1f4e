#pragma once
// How far apart two colours read, as WCAG 2 measures it: the relative
// luminance of an sRGB colour and the ratio of two (1 to 21; text reads at
// 4.5 and more). Skins, chat formats and their tests judge text by it.

#include "Colorref.h"

#include <algorithm>
#include <cmath>

inline double RelativeLuminance(COLORREF color)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(color)) + 0.7152 * channel(GetGValue(color)) + 0.0722 * channel(GetBValue(color));
}

inline double ContrastRatio(COLORREF a, COLORREF b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
