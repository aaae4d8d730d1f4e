#include "RollCallTime.h"

bool RollCallTime::Parse(const QString& text, int& seconds)
{
    int value = 0;
    for (const QChar c : text) {
        // Only ASCII digits: QChar::isDigit also takes other scripts' digits.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
        if (value > kMaxSeconds)
            return false;
    }
    seconds = value;
    return true;
}
