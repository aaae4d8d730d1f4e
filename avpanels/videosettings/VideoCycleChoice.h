#pragma once
// What the video-cycle dialog returns, read from what its two edits show.
// An interval outside 10..300 (or no number) becomes 10 seconds; the window
// count is clamped to its spin's range 1..100, so a typed count or an
// invalid text can never hand the meeting window a negative or huge count.

#include <QString>

struct VideoCycleChoice
{
    int windowCount = 1;
    int interval = 10;
    bool includeSelf = false;

    static constexpr int kMinWindows = 1;
    static constexpr int kMaxWindows = 100;
    static constexpr int kMinInterval = 10;
    static constexpr int kMaxInterval = 300;

    static VideoCycleChoice FromTexts(const QString& windowCount, const QString& interval, bool includeSelf);
};
