/*
 * Converts lengths between pixels and hundredths of a millimetre with one rounded 64-bit
 * multiply-and-divide, and reads the primary screen's DPI for callers to pass in.
 */
#include "Himetric.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <limits>

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    // Adding half the divisor to the magnitude before dividing rounds to nearest: 100 pixels at 96
    // DPI give (254000 + 48) / 96 = 2646, where plain truncation would give 2645.
    const std::int64_t half = std::abs(static_cast<std::int64_t>(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (std::abs(product) + half) / std::abs(static_cast<std::int64_t>(c));
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<std::int32_t>::max() || result < std::numeric_limits<std::int32_t>::min())
        return -1;
    return static_cast<std::int32_t>(result);
}

std::int32_t HimetricFromPixels(std::int32_t pixels, std::int32_t pixelsPerInch)
{
    return MulDiv(2540, pixels, pixelsPerInch);
}

std::int32_t PixelsFromHimetric(std::int32_t himetric, std::int32_t pixelsPerInch)
{
    return MulDiv(pixelsPerInch, himetric, 2540);
}

LogicalDpi ScreenLogicalDpi()
{
    // The cast gives null without an application or with a non-GUI one, and the caller then gets
    // 96.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return {96, 96};
    return {static_cast<std::int32_t>(std::lround(screen->logicalDotsPerInchX())),
            static_cast<std::int32_t>(std::lround(screen->logicalDotsPerInchY()))};
}
