#include "MediaTimeText.h"

QString MediaTimeText::Format(int seconds)
{
    // A report is a length or a position; a negative one reads as 0.
    const int s = seconds < 0 ? 0 : seconds;
    return QString::asprintf("%02d:%02d:%02d", (s / 3600) % 24, (s / 60) % 60, s % 60);
}
