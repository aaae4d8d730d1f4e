/*
 * Reads integers from text and from AMF values. LeadingNumber does the digit work for both styles
 * of reading: the lenient functions ignore what follows the number, while ReadWholeNumber uses the
 * count of characters read to refuse text with anything left over. The int versions read 64 bits
 * first and then clamp through SaturateInt.
 */
#include "DecimalText.h"

#include <cmath>
#include <limits>

namespace {
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Sign and digits from the start of `text`; `used` counts the characters read.
int64_t LeadingNumber(std::string_view text, size_t& used)
{
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const size_t digitsFrom = at;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    bool saturated = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        // Tested before the multiplication, so value * 10 + digit cannot overflow. After
        // saturation the loop still runs on, because `used` must count the remaining digits.
        if (!saturated && value > (kMax - digit) / 10)
            saturated = true;
        if (!saturated)
            value = value * 10 + digit;
    }
    // A sign alone is no number: in "- 5" the scan stops at 1, where the digits would start, so
    // `used` is 0.
    used = at == digitsFrom ? 0 : at;
    if (used == 0)
        return 0;
    if (saturated)
        return negative ? std::numeric_limits<int64_t>::min() : kMax;
    return negative ? -value : value;
}

int SaturateInt(int64_t value)
{
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}
} // namespace

int64_t DecimalTextToInt64(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    size_t used = 0;
    return LeadingNumber(text, used);
}

int DecimalTextToInt(std::string_view text)
{
    return SaturateInt(DecimalTextToInt64(text));
}

int64_t ReadDecimalInt64(const AMFVariant& value)
{
    if (value.Type() == VT_String)
        return DecimalTextToInt64(value.AsCString());
    if (value.IsNumber())
        return value.AsInt64();
    return 0;
}

int ReadDecimalInt(const AMFVariant& value)
{
    return SaturateInt(ReadDecimalInt64(value));
}

std::optional<int64_t> ReadWholeNumber(const AMFVariant& value)
{
    if (value.IsNumber()) {
        const double number = value.AsDouble();
        // Infinity equals its own truncation, so the fraction test alone would let it through.
        if (!std::isfinite(number) || number != std::trunc(number))
            return std::nullopt;
        return value.AsInt64();
    }
    if (value.Type() != VT_String)
        return std::nullopt;
    const std::string_view text = Trimmed(value.AsCString());
    size_t used = 0;
    const int64_t number = LeadingNumber(text, used);
    // "13a" reads 2 of 3 characters and is refused; the lenient functions would return 13.
    if (used == 0 || used != text.size())
        return std::nullopt;
    return number;
}
