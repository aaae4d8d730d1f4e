/*
 * Turns typed texts into bounded numbers, clamping the count but replacing a bad interval: count
 * 1000 gives 100, interval 500 gives 10.
 */
#include "VideoCycleChoice.h"

#include <algorithm>

VideoCycleChoice VideoCycleChoice::FromTexts(const QString& windowCount, const QString& interval, bool includeSelf)
{
    VideoCycleChoice choice;
    bool ok = false;
    // Parsing as 64 bits lets 99999999999 reach the clamp.
    const qlonglong count = windowCount.trimmed().toLongLong(&ok);
    choice.windowCount = ok ? static_cast<int>(std::clamp<qlonglong>(count, kMinWindows, kMaxWindows)) : kMinWindows;
    const qlonglong seconds = interval.trimmed().toLongLong(&ok);
    choice.interval = ok && seconds >= kMinInterval && seconds <= kMaxInterval ? static_cast<int>(seconds) : kMinInterval;
    choice.includeSelf = includeSelf;
    return choice;
}
