/*
 * Parses a leading decimal number by hand, so that trailing text is ignored and huge values
 * saturate: " -12abc" gives -12 and "abc" gives 0.
 */
#include "VoteNumber.h"

#include "AMFVariant.h"

#include <climits>

int VoteNumber::Leading(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // The cap is one above INT_MAX because its negative is exactly INT_MIN, so "-2147483648"
        // is read correctly.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // stays saturated, never overflows
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int VoteNumber::Of(const AMFVariant& value)
{
    return Leading(value.AsString());
}
